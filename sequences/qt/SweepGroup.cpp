#include "sequences/qt/SweepGroup.h"

#include "common/NumberText.h"
#include "language/NamedWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace ln {

namespace {

// The character a key press types, in the terms of the boxes' key filter.
char TypedCharacter(const QKeyEvent* key) {
    if (key->matches(QKeySequence::Copy))
        return 3;
    if (key->matches(QKeySequence::Paste))
        return 22;
    if (key->key() == Qt::Key_Backspace)
        return 8;
    // Only printable characters are the filter's business: Tab must still move
    // the focus and Delete delete, though both come with a key text.
    const QString text = key->text();
    if (text.isEmpty() || (text.size() == 1 && !text[0].isPrint()))
        return 0;
    if (text.size() != 1 || text[0].unicode() > 0x7F)
        return '\x7F';
    return static_cast<char>(text[0].unicode());
}

} // namespace

SweepGroup::SweepGroup(VoltageSweep& sweep, ISequenceHost& host, QWidget* parent)
    : QGroupBox(QStringLiteral("VoltageSweep"), parent), sweep_(sweep), host_(host) {
    setObjectName(QStringLiteral("TeThemeGroupBoxScan"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);

    struct Box {
        const char* label;
        const char* labelText;
        const char* box;
        const char* unit;
    } const boxes[] = {{"StaticTextStart", "StartValue", "iAnalogOutputStart", "V"},
                       {"StaticTextStop", "StopValue", "iAnalogOutputEnd", "V"},
                       {"StaticTextStep", "VoltageStep", "iAnalogOutputStep", "V"},
                       {"StaticTextDelay", "Delay", "iAnalogOutputtime", "S"}};
    for (int tag = 0; tag < 4; ++tag) {
        const Box& b = boxes[tag];
        grid->addWidget(Named(new QLabel(QString::fromLatin1(b.labelText), this), b.label), tag, 0);
        auto* edit = Named(new QLineEdit(this), b.box);
        edit->setProperty("Tag", tag);
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, tag] { BoxChanged(tag); });
        boxes_[static_cast<std::size_t>(tag)] = edit;
        grid->addWidget(edit, tag, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(b.unit), this), tag, 2);
    }

    auto* buttons = new QHBoxLayout;
    sbRunOption = Named(new QPushButton(QStringLiteral("Run"), this), "sbRunOption");
    sbRunOption->setCheckable(true);
    sbStepOption = Named(new QPushButton(QStringLiteral("Step"), this), "sbStepOption");
    sbChartOption = Named(new QPushButton(QStringLiteral("Plot"), this), "sbChartOption");
    for (QPushButton* b : {sbRunOption, sbStepOption, sbChartOption})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 3);

    PanelScan = Named(new QWidget(this), "PanelScan");
    auto* counters = new QGridLayout(PanelScan);
    counters->setContentsMargins(0, 0, 0, 0);
    counters->addWidget(
        Named(new QLabel(QStringLiteral("All steps"), PanelScan), "StaticTextAllStep"), 0, 0);
    allStepsValue_ = new QLabel(PanelScan);
    counters->addWidget(allStepsValue_, 0, 1);
    counters->addWidget(
        Named(new QLabel(QStringLiteral("Current step"), PanelScan), "StaticTextCurrentStep"), 1,
        0);
    currentStepValue_ = new QLabel(PanelScan);
    counters->addWidget(currentStepValue_, 1, 1);
    grid->addWidget(PanelScan, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);

    // The button's latch follows the run, not the click: a refused Run stays up.
    connect(sbRunOption, &QPushButton::clicked, this, [this] {
        sweep_.sbRunOptionClick();
        Refresh();
    });
    connect(sbStepOption, &QPushButton::clicked, this, [this] {
        sweep_.sbStepOptionClick();
        Refresh();
    });
    Refresh();
}

bool SweepGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const char typed = TypedCharacter(key);
        // Navigation and other keys that type nothing pass; typed characters go
        // through the filter.
        if (edit != nullptr && typed != 0) {
            std::string text = edit->text().toStdString();
            if (edit->hasSelectedText())
                text.erase(static_cast<std::size_t>(edit->selectionStart()),
                           static_cast<std::size_t>(edit->selectedText().size()));
            if (!VoltageSweep::AcceptKey(text, typed))
                return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void SweepGroup::BoxChanged(int tag) {
    QLineEdit* edit = Box(tag);
    try {
        const std::string shown = sweep_.iAnalogOutputStartChange(tag, edit->text().toStdString());
        if (QString::fromStdString(shown) != edit->text()) {
            const QSignalBlocker block(edit);
            edit->setText(QString::fromStdString(shown));
        }
    } catch (const InvalidNumberError& e) {
        host_.ShowMessage(e.what());
    }
}

void SweepGroup::ShowSettings() {
    for (int tag = 0; tag < 4; ++tag) {
        QLineEdit* edit = Box(tag);
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(sweep_.BoxText(tag)));
    }
}

void SweepGroup::Refresh() {
    sbRunOption->setChecked(sweep_.Running());
    PanelScan->setVisible(sweep_.PanelScanVisible());
    allStepsValue_->setText(QString::number(sweep_.AllSteps()));
    currentStepValue_->setText(sweep_.CurrentStep() < 0 ? QString()
                                                        : QString::number(sweep_.CurrentStep()));
}

} // namespace ln
