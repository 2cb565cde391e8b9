// Shared vocabulary of the component model: results, styles, key codes,
// event signatures and the property tags the widgetsets are told about.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

// Modal results and message-box answers share one numbering; 0 means "none"
// (a modal showing still running, or a box closed without a button).
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// Text of a result for reports and test failures: "OK", "Cancel", ..., "none".
const char* ModalResultName(TModalResult r);

// Virtual key codes carried by OnKeyDown (16-bit, as the handlers take them).
constexpr uint16_t VK_BACK = 8;
constexpr uint16_t VK_TAB = 9;
constexpr uint16_t VK_RETURN = 13;
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_SPACE = 32;
constexpr uint16_t VK_END = 35;
constexpr uint16_t VK_HOME = 36;
constexpr uint16_t VK_LEFT = 37;
constexpr uint16_t VK_RIGHT = 39;
constexpr uint16_t VK_INSERT = 45;
constexpr uint16_t VK_DELETE = 46;

// Modifier keys held during a key event (bit set).
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssCtrl = 2;
constexpr TShiftState ssAlt = 4;

// Key code that a typed character arrives with in OnKeyDown: letters as their
// capital, digits and blank as themselves, everything else its own code.
uint16_t KeyCodeOfChar(char c);

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// poDesigned: Left/Top of the definition; the two centrings are applied on every showing.
enum class TPosition { poDesigned, poScreenCenter, poDesktopCenter, poMainFormCenter };
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TBevelShape { bsBox, bsFrame, bsLowerLine, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };
enum class TUDBtnType { btNext, btPrev };  // btNext: Position + 1
enum class TUDOrientation { udVertical, udHorizontal };
enum class TComboBoxStyle { csDropDown, csDropDownList, csSimple };
enum class TEditCharCase { ecNormal, ecUppercase, ecLowercase };

// Event signatures. The sender is always the component that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// Setting Key to 0 discards the key.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// Setting Key to 0 (the NUL character) discards the character.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& CloseAction)>;
// aCol, aRow: the cell becoming current; CanSelect false refuses the move.
using TSelectCellEvent = std::function<void(TObject* Sender, int aCol, int aRow, bool& CanSelect)>;
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

// Which property of a component changed, for Widgetset::PropertyChanged.
// Cell carries (col, row); ColWidth carries col; RowHeight carries row; all
// others carry (-1, -1). The widgetset reads the new value from the component.
enum class Prop {
  Caption,   // label, buttons, group box, panel, check/radio, menu item, form
  Text,      // edit, masked edit, combo box
  SelStart,  // edit, masked edit: the selection or the caret moved [characters from the left]
  Hint,
  ShowHint,
  Enabled,
  Visible,     // controls and menu items (forms use ShowForm/HideForm)
  Bounds,      // Left, Top, Width, Height of a control; Left, Top of a form
  ClientSize,  // form: ClientWidth, ClientHeight and the constraints
  Checked,
  Items,  // combo box: the whole list was cleared or grew
  ItemIndex,
  Cell,         // string grid: one cell's text
  CurrentCell,  // string grid: Col or Row moved
  GridSize,     // string grid: ColCount or RowCount
  ColWidth,     // string grid: one column, or -1 for the default width
  RowHeight,    // string grid: one row, or -1 for the default height
  Range,        // progress bar, up-down: Min or Max
  Position,     // progress bar, up-down
  BarShowText,  // progress bar
  Picture,      // image, form icon
  ModalResult,  // form: the modal showing should end when it is non-zero
  BorderStyle,  // form
  Menu,         // form: its main menu was set
  MenuItems     // main menu or menu item: an item was added
};

}  // namespace platform
