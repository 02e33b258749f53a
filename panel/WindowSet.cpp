#include "panel/WindowSet.h"

#include "about/About.h"
#include "language/ApplyLanguage.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"
#include "panel/MainWindow.h"
#include "panel/MessageService.h"
#include "panel/PendingDialogs.h"

#include <iterator>

namespace ln {

WindowSet::WindowSet(HostLinkFactory linkFactory)
    : main_(std::make_unique<TFormMain>(std::move(linkFactory))) {
    TFormMain* owner = main_.get();
    const TLoadSource* table = owner->LanguageTable();
    auto* about = new TFormAbout(owner);
    try {
        about->FormCreate(table, QStringLiteral("IniFile.ini"));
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
    // Each dialog takes its translated texts at creation, as the front panel did.
    const LanguagePlan* plans[] = {
        &ConfigSysLanguagePlan(),         &FastKeyLanguagePlan(),
        &ProgramChartLanguagePlan(),      &CurrentLargeChartLanguagePlan(),
        &VoltageLargeChartLanguagePlan(), &ScanVoltageLanguagePlan(),
        &FixedSelectLanguagePlan()};
    for (std::size_t i = 0; i < std::size(plans); ++i) {
        try {
            ApplyLanguage(dialogs_[i + 1], table, *plans[i]);
        } catch (const std::exception& e) {
            ShowMessageBox(owner, QString::fromUtf8(e.what()));
        }
    }
}

WindowSet::~WindowSet() = default;

} // namespace ln
