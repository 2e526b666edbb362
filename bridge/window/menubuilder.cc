/*
 * Turns a menu template into Qt menus. BuildMenuBar passes the top-level items to AddItems, which
 * adds them in template order and calls itself for the items inside each popup. CommandAction
 * makes the action for each command and ties it to the callback.
 */
#include "bridge/window/menubuilder.h"

#include <QAction>
#include <QMenu>

#include "bridge/window/bytetext.h"

namespace qm {

namespace {

QAction* CommandAction(const MenuItem& item, const std::function<void(int16_t)>& chosen,
                       QObject* parent) {
  auto* action = new QAction(ToDisplay(item.text), parent);
  action->setObjectName(QStringLiteral("menu_%1").arg(item.id));
  action->setData(item.id);
  // Either flag alone is enough to disable the item.
  action->setEnabled((item.options & (MF_GRAYED | MF_DISABLED)) == 0);
  if ((item.options & MF_CHECKED) != 0) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  int16_t id = item.id;
  // Captures copies, because the referenced item and callback may be gone when the user picks the
  // command.
  QObject::connect(action, &QAction::triggered, action, [chosen, id] { chosen(id); });
  return action;
}

// The items of the menu bar or of a popup (both take the same calls).
template <typename Menu>
void AddItems(Menu* menu, const std::vector<MenuItem>& items,
              const std::function<void(int16_t)>& chosen) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::kSeparator:
        menu->addSeparator();
        break;
      case MenuItem::Kind::kCommand:
        menu->addAction(CommandAction(item, chosen, menu));
        break;
      case MenuItem::Kind::kPopup: {
        QMenu* popup = menu->addMenu(ToDisplay(item.text));
        // A popup is opened through its menu action, so the flags are applied there.
        popup->menuAction()->setEnabled((item.options & (MF_GRAYED | MF_DISABLED)) == 0);
        AddItems(popup, item.items, chosen);
        break;
      }
    }
  }
}

}  // namespace

QMenuBar* BuildMenuBar(const MenuTemplate& menu, const std::function<void(int16_t)>& chosen,
                       QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  AddItems(bar, menu.items, chosen);
  return bar;
}

}  // namespace qm
