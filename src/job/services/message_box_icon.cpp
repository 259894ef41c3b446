// A message box with a system icon, as the AutoResize question uses it.
#include "job/services/job_services.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

constexpr int ButtonBits = 0x0f;
constexpr int IconBits = 0x70;

int IconFlagsOf(int icon) {
  switch (icon) {
    case SystemIconError:
      return gui::IconError;
    case SystemIconQuestion:
      return gui::IconQuestion;
    case SystemIconWarning:
      return gui::IconWarning;
    case SystemIconInformation:
      return gui::IconInfo;
    default:
      return 0;
  }
}

}  // namespace

int ShowMessageBoxWithIcon(int /*ownerWindow*/, const std::string& caption, const std::string& text, int style,
                           int icon) {
  // The toolkit's boxes are modal to the whole program; the owner changes nothing.
  const int iconFlags = (style & MessageStyleUserIcon) ? IconFlagsOf(icon) : (style & IconBits);
  const int defaultButton = (style & MessageStyleDefaultSecond) ? gui::MessageDefaultSecond : 0;
  return gui::MessageBox(caption, text, (style & ButtonBits) | iconFlags | defaultButton);
}

}  // namespace tolvana
