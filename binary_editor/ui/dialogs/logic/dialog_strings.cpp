// The dialogs' string table.
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"

#include <cstdarg>
#include <cstdio>

#include "binary_editor/dravent_app.h"

namespace dravent::dialogs {

namespace {

// Resolves numeric string ids to texts and builds the formatted strings and messages the dialogs
// show. A lookup asks the application's table first and falls back to the local one, so the local
// table only supplies what the other leaves empty. Messages pass through that lookup, then have
// their %1 and %2 replaced, then go to the application's message routine. Two printf-style helpers
// format numbers, one of them following the cursor position setting; they are separate from the %1
// and %2 scheme.
struct Entry {
  int id;
  // Points to a string literal, which lives as long as the program, so entries own nothing and
  // need no cleanup.
  const char* text;
};

// The rows are not sorted by id: 62248 stands between 62164 and 62166, so a binary search would
// fail here. Texts use the numbered markers %1 and %2, which may appear in either order, as in
// 62206, and must be expanded by FormatMessageText rather than by Format. Ids 62096 to 62128 must
// stay a gapless run, because SymbolName adds a character code from 0 to 32 to 62096: code 10
// gives 62106, "LF", and code 32 gives 62128, "SPC". Trailing spaces and ampersands are part of
// the labels.
const Entry kTexts[] = {
    {112, "Did you know..."},
    {62000, "Error allocating memory.\nThe memory may full"},
    {62006, "&Paste data to %1"},
    {62007, "The information about content of the Clipboard is not accessible now. An other "
            "application keeps the Clipboard open.\n\nIf you need the clipboard information, wait "
            "few seconds, then click Cancel and click Paste again."},
    {62008, "The Clipboard is empty or an unexpected error has occurred.\n\nThe datatype of "
            "Clipboard is not readable. Try to copy the data to the Clipboard again and restart "
            "this wizard."},
    {62009, "[Clipboard has no owner]"},
    {62010, "Simple Text"},
    {62011, "Bitmap image"},
    {62012, "Metafile picture"},
    {62013, "Simbolic Link (SYLK)"},
    {62014, "Data Interchange Format (DIF)"},
    {62015, "Tagged Image File Format (TIFF)"},
    {62016, "OEM Text"},
    {62017, "Device Independent Bitmap (DIB)"},
    {62018, "Color Palette"},
    {62019, "Pen Computing Data"},
    {62020, "RIFF"},
    {62021, "Wave audio"},
    {62022, "Unicode Text"},
    {62023, "Enhanced Metafile"},
    {62024, "[CF_HDROP]"},
    {62025, "[CF_LOCALE]"},
    {62026, "[CF_MAX]"},
    {62027, "[CF_OWNERDISPLAY]"},
    {62028, "[CF_DSPTEXT]"},
    {62029, "[CF_DSPBITMAP]"},
    {62030, "[CF_DSPMETAFILEPICT]"},
    {62031, "[CF_DSPENHMETAFILE]"},
    {62032, "Custom Datatype"},
    {62033, "Clipboard data type:\n%1\n\nData length:\n%2\n\n"},
    {62034, "Clipboard data owner:\n%1\n\n"},
    {62035, "You decided to disable the Clipboard Content Wizard. Without this wizard you will not "
            "be able to keep control of inserting data from other applications.\nIf you will "
            "change your mind in the future, this wizard can be enabled by selecting Options "
            "command on Tools menu.\n\nDo you really want to disable this wizard?"},
    {62051, "This command will expand the file by %1 bytes. The new file size will be %2 "
            "bytes.\n\nDo you want to expand the file?\nIf you choose No, the cursor will jump to "
            "the end of file."},
    {62060, "You reached the maximum number of bookmarks.\nIf you want to define a new one, you "
            "have to remove one or more bookmarks"},
    {62075, "The current document will be overwritten with the content of Clipboard.\nIf the "
            "document is large enough, you will be unable to undo this operation.\n\nDo you want "
            "to continue?"},
    {62080, "You can't insert more than 32768 bytes at one time."},
    {62081, "There is not enough memory to perform this operation.\nClose some applications and "
            "try again"},
    {62084, "%1 bytes "},
    {62085, "%1 operations"},
    {62086, "Can't undo anything"},
    {62087, "%1 operation"},
    {62088, "%1 byte "},
    {62089, "[ The file has not saved ]"},
    {62090, "[ Not accessible ]"},
    {62092, "&More >>"},
    {62093, "<< &Less"},
    {62096, "NUL"}, {62097, "SOH"}, {62098, "SIX"}, {62099, "EIX"}, {62100, "EOI"},
    {62101, "ENQ"}, {62102, "ACK"}, {62103, "BEL"}, {62104, "BS"},  {62105, "HI"},
    {62106, "LF"},  {62107, "VI"},  {62108, "FF"},  {62109, "CR"},  {62110, "SO"},
    {62111, "SI"},  {62112, "SLE"}, {62113, "CS1"}, {62114, "DC2"}, {62115, "DC3"},
    {62116, "DC4"}, {62117, "NAK"}, {62118, "SYN"}, {62119, "EIB"}, {62120, "CAN"},
    {62121, "EM"},  {62122, "SIB"}, {62123, "ESC"}, {62124, "FS"},  {62125, "GS"},
    {62126, "RS"},  {62127, "US"},  {62128, "SPC"},
    {62136, "&Start from top"},
    {62137, "&Start from bottom"},
    {62144, "&Find Next"},
    {62145, "&Find Prev"},
    {62148, "You cannot insert undefined values.\nCheck the definition and try again"},
    {62155, "General  "},
    {62156, "Undo  "},
    {62157, "Bookmarks  "},
    {62158, "DataTip  "},
    {62159, "Line and Column"},
    {62160, "Hexadecimal Address"},
    {62161, "Decimal Address"},
    {62162, "You changed the size of Undo History buffer.\nThis change will reflect only documents "
            "will be opened in the future"},
    {62164, "The specified file path is too long"},
    {62248, "The address lies past the end of the file: %1 bytes of zeros will be written before "
            "the new bytes. The new file size will be %2 bytes.\n\nDo you want to expand the file?"},
    {62166, "This command would expand the file size by %1 bytes.\nThis command will be ignored, "
            "because you can expand the file size by %2 bytes only at a time"},
    {62167, "Internal System Error. Cannot display dialog"},
    {62168, "Local  [c:]"},
    {62169, "Remote [c:]"},
    {62170, "Too many bytes selected from the document.\nYou can convert only limited amount of "
            "bytes (approx. 4K) to source text. Reduce the size of selected area and try again"},
    {62172, "Inse&rt"},
    {62173, "Ove&rwrite"},
    {62174, "Unable to access the Clipboard"},
    {62175, "You can easily access the most common commands by clicking the right mouse button on "
            "the document."},
    {62176, "You can also find undefined values on the Find/Replace dialog box. Just write a "
            "question mark instead the value of byte. For example: 250,11,?,?,0x10"},
    {62177, "If you want to insert large amount of bytes repeately into the document, use the "
            "Insert Bytes command on Insert menu."},
    {62178, "You can get help about toolbar buttons and menu commands by choosing What's This? "
            "command on Help menu."},
    {62179, "You can paste the selected bytes of document to your source code as text. Click Copy "
            "as Source Text to display Source Text Wizard, which helps you to determine the syntax "
            "of source code."},
    {62180, "You can open extremely large files with Binary File Editor. The upper limit of file "
            "size is approx. 2 gigabytes. The editor creates temporary copy from the opened file,  "
            "you must have enough room on the hard disk."},
    {62181, "If you edit large files, inserting or deleting data can take several seconds. To make "
            "the work faster, insert more bytes in one time, switch to overwrite mode, edit the "
            "inserted area and finally delete the bytes those are not needed."},
    {62182, "It is not necessary to know the ASCII values of text bytes you want to find on the "
            "Find/Replace dialog box. Type the text between quotation marks as you see here: "
            "\"Hello\",0x0d,\"World\""},
    {62183, "You can explore the content of Clipboard with Binary File Editor. Click Clipboard "
            "Wizard on Tools menu and browse between the accessible data formats."},
    {62184, "On the Jump To dialog box you can use absolute address (for example 0x003a or "
            "0xfe+23) or relative address (for example -23 or +0x13a) to jump to the specified "
            "document location."},
    {62185, "Using bookmark is the most suitable way to memorize document addresses. If you enable "
            "the Bookmark files, the bookmarks will be saved with the document, and they will be "
            "accessible everytime when you open the file."},
    {62186, "You can change the document view by using the commands of View menu."},
    {62187, "If you are afraid to damage the file, increase the undo history buffer size on the "
            "Options dialog box. Maximize the undo history buffer and in case of small "
            "modifications, you can undo the last 6000 (!) events."},
    {62188, "Customize the workspace by dragging and docking the toolbars. You can also enable or "
            "disable the toolbars by choosing Toolbars popup on View menu."},
    {62189, "If you want to view an important file and you want to protect that from accidental "
            "overwrite, check the 'Read-only' box on the Open dialog."},
    {62190, "Do you need a special character, such as a copyright mark? Choose the Insert Symbol "
            "command on Insert menu. You can also insert to the document standard terminal "
            "sequences with this command."},
    {62191, "Be aware! If you are not sure, never edit your important files with this editor. You "
            "can easily destroy the structure of complex files (for example executable files or "
            "files containing embedded OLE objects)."},
    {62192, "If you want to know something more about the specified value of document, stop the "
            "mouse pointer over that location. A special window (called 'DataTip') will appear. "
            "You can customize the DataTip window on the Options dialog box."},
    {62193, "If your favourite file was somehow damaged by this editor, please do not kick my ass. "
            "Remember, this is just a Beta version."},
    {62194, "You can easily jump to a bookmark address by using the Combo list on the General "
            "toolbar. Hold down the Shift key while you select a bookmark, and an area will be "
            "selected."},
    {62195, "Do you want to secure the content of your file? Select the entire file content (but "
            "not more than 32K), display the Insert Bytes dialog, specify the key and do an "
            "overwrite with XOR (exclusive or) bitwise operation. Next time to unlock this "
            "document, repeat this procedure with specifying the correct key."},
    {62196, "Wanna get help about a dialog? Click to the question mark on the dialog title bar, "
            "then click to a dialog item. The corresponding help topic will appear."},
    {62197, "You can repeat one of the last 64 find or replace operation. On the Find/Replace "
            "dialog box, click the arrow (right to the edit field,) and select and item from the "
            "history list."},
    {62198, "You can easily access the free storage capacity of your system on the About dialog "
            "box."},
    {62199, "You can move around the document by using accelerator keys, for example: Home, End, "
            "Ctrl+Home, Ctrl+End and Tab."},
    {62200, "The Undo command reflects only to the document content. After using the Undo "
            "command, the cleared bookmarks will not be accessible again."},
    {62201, "Wanna see the current document from another aspect? Click New Window command on the "
            "Window menu and change the view of that."},
    {62202, "***"},
    {62206, "%2 boookmark on address %1"},
    {62207, "Fixed"},
    {62208, "Moveable"},
};

}  // namespace

// Returns a copy, so callers may keep or extend the result without touching either table. Since
// the application's text wins, editing a row above has no visible effect for an id that the
// application's table also fills.
std::string DialogString(int id) {
  // The result is dereferenced straight away, so this relies on LoadDraventString returning a
  // valid pointer for unknown ids too, with an empty string standing for no text.
  const char* shared = LoadDraventString(id);
  if (*shared) return shared;
  // A linear scan that stops at the first match, so if an id were entered twice the later row
  // would never be reached. The table is short and lookups serve labels and messages, so order in
  // the table is free apart from that.
  for (const Entry& e : kTexts)
    if (e.id == id) return e.text;
  // An unknown id yields an empty string and no error, so a mistyped id shows up as a blank label
  // or message.
  return {};
}

// The arguments must already be text, since numbers are not converted here; callers run them
// through Format first. Both default to empty, which suits texts without markers. The return value
// is the message routine's answer, which callers of yes/no questions compare with constants such
// as kIdYes.
int ShowDialogMessage(int textId, int captionId, unsigned flags, const std::string& arg1,
                      const std::string& arg2) {
  // The text id travels along with the finished text, so the message handler can still tell which
  // message it is after the markers have been replaced. The caption is handed on as an id and is
  // not looked up here.
  return ShowMessageText(textId, FormatMessageText(DialogString(textId), arg1, arg2), captionId,
                         flags);
}

// The declaration carries a printf format attribute, so the compiler can check literal formats
// against their arguments. Arguments pass through C varargs: a std::string must be given as
// c_str(), and each integer must match its conversion, as in the casts to unsigned for %X and %u.
std::string Format(const char* format, ...) {
  // Limits a result to 511 characters plus the terminator. That is ample for the numbers and short
  // labels built with it, but longer texts such as the messages above belong in FormatMessageText.
  char buffer[512];
  va_list args;
  va_start(args, format);
  // vsnprintf never writes past the size given and ends the text with a zero, so an overlong
  // result is cut off instead of overrunning the buffer. Its return value, the length the full
  // text would have had, is not used, so callers get no sign of a cut.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  // Every va_start needs its va_end in the same function, so no return may be placed between the
  // two.
  va_end(args);
  // The conversion to std::string copies the text before the local buffer goes out of scope.
  return buffer;
}

// One value can give two quite different texts: 255 with the form "0x%04X" becomes "255" under the
// decimal setting and "0x00FF" otherwise. The setting is read on each call, so a change applies to
// the next text built.
std::string FormatByIndicator(int value, const char* hexFormat) {
  // The decimal branch ignores hexFormat and prints a signed number, so -1 stays "-1".
  if (AppState().settings.cursorPosIndicator == 2) return Format("%i", value);
  // The cast matches the unsigned argument that %X and %x expect, so -1 prints as FFFFFFFF with
  // "%08X". The form given must hold exactly one such conversion; as it is no literal here, the
  // compiler can't check it against the argument.
  return Format(hexFormat, static_cast<unsigned>(value));
}

}  // namespace dravent::dialogs
