// A window's index plan: which text of the language table goes where. Plans are
// plain data so that a window's translation is a table next to it, not a row of
// assignments; ApplyLanguage (language/ApplyLanguage.h) carries them out.
#pragma once

#include <vector>

namespace ln {

// Where a text goes on the object named by the entry.
enum class TextSlot {
    Text,        // "text" property: labels, buttons, menu actions
    Title,       // "title" property (group boxes, menus) or an invokable setTitle(QString)
    WindowTitle, // the window's title
    ToolTip,     // hint
    TabText,     // the tab of a page inside a tab widget
    ItemText,    // item `item` of a combo box, list, or the item-th button inside a group
    Property,    // the QString property named by `detail` (charts' titles and legends)
};

struct LanguagePlanEntry {
    int index;              // text index in the table
    const char* objectName; // "" for the window itself
    TextSlot slot;
    const char* detail = ""; // Text: appended to the text (hot-key numbers); Property: its name
    int item = 0;            // ItemText: which item
};

using LanguagePlan = std::vector<LanguagePlanEntry>;

} // namespace ln
