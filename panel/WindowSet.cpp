#include "panel/WindowSet.h"

#include "about/About.h"
#include "language/ApplyLanguage.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"
#include "panel/DlgConfigSys.h"
#include "panel/DlgFastKey.h"
#include "panel/MainWindow.h"
#include "panel/MessageService.h"
#include "panel/PendingDialogs.h"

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
    windows_ = {
        {about, nullptr}, // translated by its own creation
        {new TFormConfigSys(owner), &ConfigSysLanguagePlan()},
        {new TFormFastKey(owner), &FastKeyLanguagePlan()},
        {new pending::TFormProgramChart(owner), &ProgramChartLanguagePlan()},
        {new pending::TFormCurrentLargeChart(owner), &CurrentLargeChartLanguagePlan()},
        {new pending::TFormVoltageLargeChart(owner), &VoltageLargeChartLanguagePlan()},
        {new pending::TFormScanVoltage(owner), &ScanVoltageLanguagePlan()},
        {new pending::TFormFixedSelect(owner), &FixedSelectLanguagePlan()},
    };
    for (const Window& window : windows_) {
        dialogs_.push_back(window.dialog);
        if (window.plan == nullptr)
            continue;
        // Each dialog takes its translated texts at creation, as the front panel did.
        try {
            ApplyLanguage(window.dialog, table, *window.plan);
        } catch (const std::exception& e) {
            ShowMessageBox(owner, QString::fromUtf8(e.what()));
        }
    }
    owner->UseDialogs(this);
}

WindowSet::~WindowSet() {
    if (main_)
        main_->UseDialogs(nullptr);
}

} // namespace ln
