/*
 * Routes the engine windows' questions about screen, features and help to one current host, draws
 * the object-type pictures and passes status tips to a form's hint target. The free functions look
 * the host up afresh at each call, so a newly installed one takes effect at once. Pictures are
 * painted as pixmaps, so the application object must exist before they are first requested.
 */
#include "engine/forms/forms_environment.h"

#include <QPainter>
#include <QPixmap>
#include <QStatusTipEvent>

#include "platform/ui/desktop.h"
#include "platform/ui/qt_text.h"

namespace qx::engine {

// The qx:: prefix is needed: an unqualified name would find this member and recurse without end.
int FormsHost::ScreenWidth() { return qx::ScreenWidth(); }
int FormsHost::ScreenHeight() { return qx::ScreenHeight(); }

namespace {
std::string g_helpPage;
FormsHost* g_formsHost = nullptr;
}  // namespace

void SetFormsHost(FormsHost* host) { g_formsHost = host; }
FormsHost& CurrentFormsHost() {
  static FormsHost defaults;
  return g_formsHost != nullptr ? *g_formsHost : defaults;
}

int ScreenW() { return CurrentFormsHost().ScreenWidth(); }
int ScreenH() { return CurrentFormsHost().ScreenHeight(); }
bool FeatureOn(int index) { return CurrentFormsHost().Feature(index); }

void SetHelpPage(const std::string& page) {
  // Kept here first, so LastHelpPage answers even when the host ignores the topic.
  g_helpPage = page;
  CurrentFormsHost().SetHelpPage(page);
}

void ShowHelpWindow() { CurrentFormsHost().ShowHelpWindow(); }

const std::string& LastHelpPage() { return g_helpPage; }

TImageList LetterTiles(std::initializer_list<TLetterTile> tiles, QColor background) {
  TImageList l;
  for (const TLetterTile& t : tiles) {
    QPixmap pm(16, 16);
    pm.fill(background);
    QPainter p(&pm);
    p.fillRect(1, 1, 14, 14, t.Color);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(t.Letter)));
    // Painting must end before the pixmap is copied into the icon.
    p.end();
    l.Add(QIcon(pm));
  }
  return l;
}

const TImageList& EditTypeImages() {
  // One small picture per object type: a coloured tile with a letter; then,
  // 15 places on, the same tiles faded, for objects that the current
  // project, model or screen does not include.
  static const TImageList list = [] {
    // Position is the image index, so new entries shift later ones: 'M' is 2, its faded twin 2 +
    // 15 = 17.
    const TLetterTile tiles[] = {
        {Qt::gray, ' '},
        {QColor(0, 128, 0), 'X'},
        {QColor(0, 0, 160), 'M'},
        {QColor(160, 0, 0), 'E'},
        {QColor(0, 128, 128), 'V'},
        {QColor(128, 128, 0), 'L'},
        {QColor(128, 0, 128), 'T'},
        {QColor(200, 100, 0), 'Y'},
        {QColor(90, 90, 90), 'B'},
        {QColor(0, 90, 160), 'S'},
        {QColor(0, 150, 70), 'W'},
        {QColor(120, 60, 0), 'D'},
        {QColor(160, 0, 90), 'P'},
        {QColor(60, 60, 160), '='},
        {QColor(0, 110, 200), '@'},
    };
    TImageList l;
    for (bool faded : {false, true}) {
      for (const TLetterTile& t : tiles) {
        const TLetterTile shown{faded ? t.Color.lighter(170) : t.Color, t.Letter};
        const TImageList one = LetterTiles({shown}, Qt::white);
        l.Add(one.Icon(0));
      }
    }
    return l;
  }();
  return list;
}

bool TEngineForm::event(QEvent* e) {
  // Without a hint target the tip takes the normal Qt route; an empty tip is passed on too.
  if (e->type() == QEvent::StatusTip && OnHint) {
    OnHint(FromQ(static_cast<QStatusTipEvent*>(e)->tip()));
    return true;
  }
  return TForm::event(e);
}

}  // namespace qx::engine
