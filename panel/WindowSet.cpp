#include "panel/WindowSet.h"

#include "about/About.h"
#include "language/LoadSource.h"
#include "panel/MainWindow.h"
#include "panel/MessageService.h"
#include "panel/PendingDialogs.h"

namespace ln {

WindowSet::WindowSet(HostLinkFactory linkFactory)
    : main_(std::make_unique<TFormMain>(std::move(linkFactory))) {
    TFormMain* owner = main_.get();
    auto* about = new TFormAbout(owner);
    try {
        about->FormCreate(nullptr, QStringLiteral("IniFile.ini"));
    } catch (const std::exception& e) {
        ShowMessageBox(owner, QString::fromUtf8(e.what()));
    }
    dialogs_ = {about,
                new pending::TFormConfigSys(owner),
                new pending::TFormFastKey(owner),
                new pending::TFormProgramChart(owner),
                new pending::TFormCurrentLargeChart(owner),
                new pending::TFormVoltageLargeChart(owner),
                new pending::TFormScanVoltage(owner),
                new pending::TFormFixedSelect(owner)};
}

WindowSet::~WindowSet() = default;

} // namespace ln
