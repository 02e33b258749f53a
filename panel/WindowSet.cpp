#include "panel/WindowSet.h"

#include "about/About.h"
#include "language/ApplyLanguage.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"
#include "panel/DlgConfigSys.h"
#include "panel/DlgFastKey.h"
#include "panel/MainWindow.h"
#include "panel/PendingDialogs.h"
#include "plots/LargeChartWindow.h"
#include "plots/PreviewWindows.h"
#include "sequences/qt/FixedSelect.h"
#include "ui/MessageService.h"

namespace ln {

namespace {

// A dialog's creation handler: fills the dialog, then puts the table's texts on
// it by the plan and answers what the plan did not find. A handler that throws
// leaves the dialog with its built-in texts.
using CreationHandler = QStringList (*)(QDialog& dialog, const TLoadSource* table,
                                        const LanguagePlan& plan);

QStringList TranslateOnly(QDialog& dialog, const TLoadSource* table, const LanguagePlan& plan) {
    return ApplyLanguage(&dialog, table, plan);
}

QStringList CreateAbout(QDialog& dialog, const TLoadSource* table, const LanguagePlan& plan) {
    return static_cast<TFormAbout&>(dialog).FormCreate(table, plan, QStringLiteral("IniFile.ini"));
}

template <typename Dialog> QDialog* Make(QWidget* owner) {
    return new Dialog(owner);
}

struct DialogRow {
    QDialog* (*make)(QWidget* owner);
    const LanguagePlan& (*plan)();
    CreationHandler create;
};

// The dialogs in creation order, each with the plan that translates it.
const DialogRow kDialogs[] = {
    {Make<TFormAbout>, AboutLanguagePlan, CreateAbout},
    {Make<TFormConfigSys>, ConfigSysLanguagePlan, TranslateOnly},
    {Make<TFormFastKey>, FastKeyLanguagePlan, TranslateOnly},
    {Make<TFormProgramChart>, ProgramChartLanguagePlan, TranslateOnly},
    {Make<TFormCurrentLargeChart>, CurrentLargeChartLanguagePlan, TranslateOnly},
    {Make<TFormVoltageLargeChart>, VoltageLargeChartLanguagePlan, TranslateOnly},
    {Make<TFormScanVoltage>, ScanVoltageLanguagePlan, TranslateOnly},
    {Make<TFormFixedSelect>, FixedSelectLanguagePlan, TranslateOnly},
};

} // namespace

WindowSet::WindowSet(HostLinkFactory linkFactory)
    : main_(std::make_unique<TFormMain>(std::move(linkFactory))) {
    TFormMain* owner = main_.get();
    windows_.push_back({owner, &MainWindowLanguagePlan(), owner->UnfoundTexts()});
    const TLoadSource* table = owner->LanguageTable();
    for (const DialogRow& row : kDialogs) {
        QDialog* dialog = row.make(owner);
        dialogs_.push_back(dialog);
        TranslatedWindow translated{dialog, &row.plan(), {}};
        try {
            translated.Unfound = row.create(*dialog, table, *translated.Plan);
        } catch (const std::exception& e) {
            ShowMessageBox(owner, QString::fromUtf8(e.what()));
        }
        windows_.push_back(std::move(translated));
    }
    owner->UseDialogs(this);
}

WindowSet::~WindowSet() {
    if (main_)
        main_->UseDialogs(nullptr);
}

} // namespace ln
