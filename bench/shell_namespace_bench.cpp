// The namespace side of the shell file list on a folder of 10,000 files:
// filling (enumeration, one item data per file with its name and attributes,
// sorted in the folder's order) and an unchanged refresh (enumerating again
// and finding every item among those shown). For scale, the detail texts
// ("Size", "Type", "Modified") of every item, which the list fetches only
// for the rows it draws.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/shell_id_list_lists.h"
#include "controls/shell_locator.h"
#include "platform/ui/shell_namespace.h"

namespace qx {
namespace {

constexpr int kFiles = 10000;

const std::string& Folder() {
  static std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "qx-bench-shell-10000").string();
    std::filesystem::create_directories(p);
    for (int i = 0; i < kFiles; ++i) {
      std::string name = p + "/file" + std::to_string(i) + (i % 3 == 0 ? ".htm" : ".txt");
      if (!std::filesystem::exists(name)) std::ofstream(name) << "<p>" << i << "</p>";
    }
    return p;
  }();
  return path;
}

struct Owner : TFsShListOwner {
  TIdListPtr list;
  std::unique_ptr<TShellFolder> folder;
  PCItemIDList FolderIdList() const override { return list.get(); }
  const TShellFolder* CurrentFolder() const override { return folder.get(); }
};

// What the list holds after filling: the item data in the folder's order.
struct Filled {
  Owner owner;
  std::vector<std::unique_ptr<TFsShListData>> data;
  TFsPidlList index;
};

void Fill(Filled& f) {
  PItemIDList l = nullptr;
  PathToIdList(Folder(), l);
  f.owner.list.reset(l);
  BindToFolder(l, f.owner.folder);
  std::vector<TIdListPtr> items;
  f.owner.folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items);
  f.index.CompareFolder = f.owner.folder.get();
  f.index.Duplicates = dupIgnore;
  f.index.SetCapacity(static_cast<int>(items.size()));
  for (auto& item : items) {
    auto d = std::make_unique<TFsShListData>(&f.owner, item.release());
    d->DisplayName();
    d->Attributes();
    f.index.AddObject(const_cast<PItemIDList>(d->RelIdList()), d.get());
    f.data.push_back(std::move(d));
  }
  f.index.SetSorted(true);
}

void BM_FillTenThousand(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    Filled f;
    Fill(f);
    benchmark::DoNotOptimize(f.data.size());
  }
}
BENCHMARK(BM_FillTenThousand)->Unit(benchmark::kMillisecond);

void BM_UnchangedRefresh(benchmark::State& state) {
  Filled f;
  Fill(f);
  for (auto _ : state) {
    std::vector<TIdListPtr> items;
    f.owner.folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items);
    int missing = 0;
    for (auto& item : items) {
      int i = 0;
      if (!f.index.Find(item.get(), i)) ++missing;
    }
    if (missing != 0 || static_cast<int>(items.size()) != f.index.Count()) state.SkipWithError("folder changed");
  }
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond);

void BM_AllDetailTexts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Filled f;
    Fill(f);
    state.ResumeTiming();
    for (auto& d : f.data)
      for (int c = 1; c <= 3; ++c) benchmark::DoNotOptimize(d->DetailText(c));
  }
}
BENCHMARK(BM_AllDetailTexts)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
