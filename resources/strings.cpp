// The string tables: English (neutral, for every other language) and Hebrew.
#include "resources/tables.h"
#include <iterator>
#include "core/strings.h"

namespace {

// Builds one string entry from a literal. N counts the terminating zero, so the size is (N - 1) *
// sizeof(char16_t) bytes: u"OK" has N = 3 and gives 4. The size counts UTF-16 units, so a
// character outside the Basic Multilingual Plane adds 4 bytes. The id is cut to 16 bits, so every
// id used here must be below 65536.
template <size_t N>
constexpr ResourceEntry Text(UINT id, const char16_t (&text)[N]) {
    // The entry holds the literal's address; string literals have static storage, so that address
    // stays valid while the table is in use.
    return {uint16_t(RT_STRING), uint16_t(id), text, uint32_t((N - 1) * sizeof(char16_t))};
}

// The neutral table, registered without a language id. %1, %2 and %3 are placeholders for the
// caller to fill, a tab separates a menu label from its shortcut, and & marks the letter
// underlined as its mnemonic. The book names take consecutive ids from IdsBookName1, so a book's
// name is found by adding its index. kHebrewStrings must keep every id here and the same
// placeholders in each text, or a formatted message would lose or misplace its values.
const ResourceEntry kEnglishStrings[] = {
    Text(IDS_BUTTON_OK, u"OK"),
    Text(IDS_BUTTON_CANCEL, u"Cancel"),
    Text(IDS_BUTTON_YES, u"Yes"),
    Text(IDS_BUTTON_NO, u"No"),
    Text(IDS_CLOSE, u"Close"),
    Text(IDS_COMMAND_BAR, u"Command bar"),
    Text(IdsNameContents, u"Contents"),
    Text(IdsNameKeyboard, u"Keyboard"),
    Text(IdsNameSpace, u"Space"),
    Text(IdsError, u"Error"),
    Text(IdsNoMemory, u"There is not enough memory, aborting"),
    Text(IdsResourceNotFound, u"Resource not found"),
    Text(IdsUncompressError, u"UnCompress() buffer error!"),
    Text(IdsNotFound, u"Not Found!"),
    Text(IdsBookmarkCaption, u"Bookmark"),
    Text(IdsRemoveBookmark, u"Remove Bookmark?\n\nCancel - Don't ask again"),
    Text(IdsSettingsCaption, u"Settings"),
    Text(IdsCopy, u"&Copy\tCtrl+C"),
    Text(IdsSelectAll, u"Select &All\tCtrl+A"),
    Text(IdsNoPointGlyphs, u"%1 has no glyphs for the vowel points, so they stay hidden. Choose another font to show them."),
    Text(IdsGoToCaption, u"Go To"),
    Text(IdsRefEmpty, u"Type a book, a chapter and a verse, such as \"Genesis 3:5\"."),
    Text(IdsRefNoBook, u"No book named \"%1\"."),
    Text(IdsRefNeedsBook, u"Name the book as well, such as \"Genesis 3:5\"."),
    Text(IdsRefTooManyNumbers, u"\"%1\" has more than a chapter and a verse."),
    Text(IdsRefBadNumber, u"\"%1\" is not a chapter or verse number."),
    Text(IdsRefNoChapter, u"%1 has %2 chapters."),
    Text(IdsRefNoVerse, u"Verses are numbered from 1."),
    Text(IdsRefVerseCount, u"%1 %2 has %3 verses."),
    Text(IdsRefChapterUnread, u"The chapter could not be read."),
    Text(IdsRefIndexUnread, u"The table of contents could not be read."),
    Text(IdsRefBookHasNoChapter, u"The book has no chapter %1."),
    Text(IdsBookFallback, u"Book %1"),
    Text(IdsBookName1, u"Genesis"),
    Text(IdsBookName1 + 1, u"Exodus"),
    Text(IdsBookName1 + 2, u"Leviticus"),
    Text(IdsBookName1 + 3, u"Numbers"),
    Text(IdsBookName1 + 4, u"Deuteronomy"),
    Text(IdsFontCaption, u"Choose Font"),
    Text(IdsEncodingHigh, u"letters from code 128"),
    Text(IdsEncoding224, u"letters from code 224"),
    Text(IdsEncodingLatin, u"letters in the places of a to z"),
    Text(IdsEncodingUnicode, u"Unicode letters"),
    Text(IdsDefaultFace, u"the default face"),
    Text(IdsFontRefused, u"The font \u201C%1\u201D cannot show the Hebrew text%2\n\nThe reading font stays \u201C%3\u201D."),
    Text(IdsFontLacksHebrew, u": it lacks glyphs for the Hebrew letters or vowel points."),
    Text(IdsFontLacksCodes, u" with %1: it has no glyphs at those codes."),
    Text(IdsFontLegacyAsk, u"The font \u201C%1\u201D has real Hebrew letters. With %2 it shows other characters in their "
                           u"place, and no vowel points.\n\nUse %2 all the same?"),
    Text(IdsNoHebrewFont, u"No installed font has the Hebrew letters and vowel points, so the text cannot be shown.\n\n"
                          u"Install one of the Debian packages fonts-sil-ezra, culmus or fonts-freefont-ttf "
                          u"(for example: sudo apt install fonts-sil-ezra), then choose the font here."),
    Text(IdsNoHebrewMark, u"  (no Hebrew)"),
    Text(IdsOpenerMissing, u"No program to open web addresses could be started (xdg-open, from the Debian package "
                           u"xdg-utils). Open this address in a web browser:\n\n%1"),
    Text(IdsTipPrevious, u"Previous Article"),
    Text(IdsTipChooseArticle, u"Choose Article"),
    Text(IdsTipNext, u"Next Article"),
    Text(IdsTipFont, u"Choose Font"),
    Text(IdsTipSearch, u"Search"),
    Text(IdsTipSearchAgain, u"Search Again"),
};

// Hebrew as the readers of this text write it; the books by the names printed editions give them.
const ResourceEntry kHebrewStrings[] = {
    Text(IDS_BUTTON_OK, u"אישור"),
    Text(IDS_BUTTON_CANCEL, u"ביטול"),
    Text(IDS_BUTTON_YES, u"כן"),
    Text(IDS_BUTTON_NO, u"לא"),
    Text(IDS_CLOSE, u"סגירה"),
    Text(IDS_COMMAND_BAR, u"סרגל הפקודות"),
    Text(IdsNameContents, u"תוכן העניינים"),
    Text(IdsNameKeyboard, u"מקלדת"),
    Text(IdsNameSpace, u"רווח"),
    Text(IdsError, u"שגיאה"),
    Text(IdsNoMemory, u"אין די זיכרון, והתוכנה נסגרת"),
    Text(IdsResourceNotFound, u"משאב התוכנה לא נמצא"),
    Text(IdsUncompressError, u"שגיאה בפריסת הטקסט הדחוס!"),
    Text(IdsNotFound, u"לא נמצא!"),
    Text(IdsBookmarkCaption, u"סימנייה"),
    Text(IdsRemoveBookmark, u"להסיר את הסימנייה?\n\nביטול – לא לשאול שוב"),
    Text(IdsSettingsCaption, u"הגדרות"),
    Text(IdsCopy, u"העתקה\tCtrl+C"),
    Text(IdsSelectAll, u"בחירת הכול\tCtrl+A"),
    Text(IdsNoPointGlyphs, u"בגופן %1 אין סימנים לניקוד, ולכן הניקוד נשאר מוסתר. כדי להציג אותו יש לבחור גופן אחר."),
    Text(IdsGoToCaption, u"מעבר אל"),
    Text(IdsRefEmpty, u"יש להקליד ספר, פרק ופסוק, למשל \"בראשית ג ה\"."),
    Text(IdsRefNoBook, u"אין ספר בשם \"%1\"."),
    Text(IdsRefNeedsBook, u"יש לציין גם את שם הספר, למשל \"בראשית ג ה\"."),
    Text(IdsRefTooManyNumbers, u"ב\"%1\" יש יותר מפרק ופסוק."),
    Text(IdsRefBadNumber, u"\"%1\" אינו מספר של פרק או של פסוק."),
    Text(IdsRefNoChapter, u"בספר %1 יש %2 פרקים."),
    Text(IdsRefNoVerse, u"מספרי הפסוקים מתחילים ב־1."),
    Text(IdsRefVerseCount, u"בספר %1, פרק %2, יש %3 פסוקים."),
    Text(IdsRefChapterUnread, u"לא ניתן לקרוא את הפרק."),
    Text(IdsRefIndexUnread, u"לא ניתן לקרוא את תוכן העניינים."),
    Text(IdsRefBookHasNoChapter, u"אין בספר פרק %1."),
    Text(IdsBookFallback, u"ספר %1"),
    Text(IdsBookName1, u"בראשית"),
    Text(IdsBookName1 + 1, u"שמות"),
    Text(IdsBookName1 + 2, u"ויקרא"),
    Text(IdsBookName1 + 3, u"במדבר"),
    Text(IdsBookName1 + 4, u"דברים"),
    Text(IdsFontCaption, u"בחירת גופן"),
    Text(IdsEncodingHigh, u"אותיות מקוד 128"),
    Text(IdsEncoding224, u"אותיות מקוד 224"),
    Text(IdsEncodingLatin, u"אותיות במקום a עד z"),
    Text(IdsEncodingUnicode, u"אותיות יוניקוד"),
    Text(IdsDefaultFace, u"גופן ברירת המחדל"),
    Text(IdsFontRefused, u"הגופן \"%1\" אינו יכול להציג את הטקסט העברי%2\n\nגופן הקריאה נשאר \"%3\"."),
    Text(IdsFontLacksHebrew, u": חסרים בו סימנים לאותיות העבריות או לניקוד."),
    Text(IdsFontLacksCodes, u" ב%1: אין בו סימנים בקודים האלה."),
    Text(IdsFontLegacyAsk, u"בגופן \"%1\" יש אותיות עבריות של ממש. ב%2 יוצגו במקומן תווים אחרים, "
                           u"וללא ניקוד.\n\nלהשתמש בכל זאת ב%2?"),
    Text(IdsNoHebrewFont, u"אין גופן מותקן שיש בו האותיות העבריות והניקוד, ולכן אי אפשר להציג את הטקסט.\n\n"
                          u"יש להתקין אחת מחבילות דביאן fonts-sil-ezra,‏ culmus או fonts-freefont-ttf "
                          u"(למשל: sudo apt install fonts-sil-ezra), ואז לבחור כאן את הגופן."),
    Text(IdsNoHebrewMark, u"  (ללא עברית)"),
    Text(IdsOpenerMissing, u"לא ניתן היה להפעיל תוכנה לפתיחת כתובות אינטרנט (xdg-open, מחבילת דביאן "
                           u"xdg-utils). אפשר לפתוח את הכתובת הזאת בדפדפן:\n\n%1"),
    Text(IdsTipPrevious, u"הפרק הקודם"),
    Text(IdsTipChooseArticle, u"בחירת פרק"),
    Text(IdsTipNext, u"הפרק הבא"),
    Text(IdsTipFont, u"בחירת גופן"),
    Text(IdsTipSearch, u"חיפוש"),
    Text(IdsTipSearchAgain, u"המשך חיפוש"),
};

}  // namespace

// Registers English as the neutral table, then Hebrew under LANG_HEBREW with SUBLANG_DEFAULT. Both
// tables hold the same ids, so each id has a text in either language.
void RegisterStringResources() {
    // std::size counts the entries at compile time, so adding a line to either table needs no
    // other change.
    RegisterResourceTable(kEnglishStrings, std::size(kEnglishStrings));
    // Hebrew strings are given per id under this language id; English stays the neutral table
    // registered just before.
    RegisterResourceTable(kHebrewStrings, std::size(kHebrewStrings), MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT));
}
