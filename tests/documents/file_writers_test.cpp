// The documents' window-free writers on a failing disk: the title document's
// steps file and the document getter's output file stay whole when the disk
// fails, and the error says which file and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/http_get_doc.h"
#include "documents/title_document_file.h"
#include "net/dispatcher.h"
#include "tests/common/failing_disk.h"
#include "tests/net/fake_resolver.h"
#include "tests/net/loopback_peer.h"

namespace qx::documents {
namespace {

using qx::testing::DiskCondition;
using qx::testing::WriterCase;

// Each case holds a label, a writer and a file name. The writer takes a path and a payload and
// returns the error text, where an empty string means success, so two unlike writers can go
// through one shared check.
std::vector<WriterCase> DocumentWriters() {
  return {
      {"the title document's steps file",
       [](const std::string& path, const std::string& payload) {
         TStepNode root;
         root.Info = {"root", "The title", payload, ""};
         std::string error;
         return SaveStepsFile(path, {root}, error) ? std::string() : error;
       },
       "steps.txt"},
      {"the document getter's output file",
       [](const std::string& path, const std::string& payload) {
         // Content-Length is counted from the payload, so a 5-byte payload announces 5 and the
         // answer is complete; a short body would bring in a network error.
         qx::test::LoopbackPeer peer({qx::test::AnswerOnce(
             "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(payload.size()) + "\r\n\r\n" + payload)});
         TPollDispatcher dispatcher;
         THttpGetDoc getter(&dispatcher);
         std::string error;
         // Set before GetDoc so that an error raised during that call is caught too.
         getter.OnError = [&error](THttpGetDoc&, int, const std::string& text) { error = text; };
         getter.GetDoc("http://127.0.0.1:" + peer.PortText() + "/model.qx0", "", path);
         // The markers are non-empty, so a download that hangs, or ends unsaved without an error,
         // cannot pass for a success.
         if (!qx::test::PumpUntil(dispatcher, [&getter] { return !getter.Busy(); })) return std::string("<no end>");
         if (error.empty() && !getter.Saved()) return std::string("<not saved, no error>");
         return error;
       },
       "model.qx0"},
  };
}

class DocumentWritersOnAFailingDisk : public ::testing::TestWithParam<DiskCondition> {
 protected:
  qx::test::ScopedFakeResolver resolver;
};

TEST_P(DocumentWritersOnAFailingDisk, KeepTheOldFileAndSayWhichAndWhy) {
  // A condition this machine cannot produce skips the test with its reason instead of failing it.
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), DocumentWriters());
}

// GoogleTest needs these names to be unique, using only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Disk, DocumentWritersOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::documents
