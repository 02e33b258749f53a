#include "language/WindowPlans.h"

namespace ln {

using S = TextSlot;

const LanguagePlan& ConfigSysLanguagePlan() {
    static const LanguagePlan plan = {
        {57, "", S::WindowTitle},
        {58, "GroupBox1", S::Title},
        {70, "Label1", S::Text},
        {59, "Label2", S::Text},
        {60, "Label3", S::Text},
        {61, "GroupBox4", S::Title},
        {62, "TeThemeCheckBoxLastParam", S::Text},
        {63, "GroupBox3", S::Title},
        {64, "GroupBox2", S::Title},
        {65, "StaticText1", S::Text},
        {65, "StaticText4", S::Text},
        {66, "StaticText2", S::Text},
        {66, "StaticText5", S::Text},
        {67, "StaticText3", S::Text},
        {67, "StaticText6", S::Text},
        {68, "TeThemeButton2", S::Text},
        {69, "TeThemeButton1", S::Text},
    };
    return plan;
}

// The help viewer's Contents and Close say what the help menu's "Context" entry
// and the About box's Close button say.
const LanguagePlan& HelpLanguagePlan() {
    static const LanguagePlan plan = {
        {kTextBack, "HelpButtonBack", S::Text},
        {kTextForward, "HelpButtonForward", S::Text},
        {83, "HelpButtonContents", S::Text},
        {69, "HelpButtonClose", S::Text},
    };
    return plan;
}

const LanguagePlan& FastKeyLanguagePlan() {
    static const LanguagePlan plan = {
        {85, "", S::WindowTitle},
        {86, "StaticText7", S::Text},
        {87, "StaticText1", S::Text},
        {68, "tbOk", S::Text},
    };
    return plan;
}

const LanguagePlan& FixedSelectLanguagePlan() {
    static const LanguagePlan plan = {
        {118, "", S::WindowTitle},
        {119, "StaticText7", S::Text},
        {68, "tbClose", S::Text},
    };
    return plan;
}

const LanguagePlan& AboutLanguagePlan() {
    static const LanguagePlan plan = {
        {71, "", S::WindowTitle},
        {69, "TeThemeButton1", S::Text},
    };
    return plan;
}

} // namespace ln
