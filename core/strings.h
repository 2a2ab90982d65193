// The interface's texts: string resources looked up by id in the interface language (the platform
// chooses the language, the resources hold a table per language).
#pragma once
#include <initializer_list>
#include <string>
#include "platform/platform.h"

enum UiString : UINT {
    IdsError = 1000,
    IdsNoMemory,
    IdsResourceNotFound,
    IdsUncompressError,
    IdsNotFound,
    IdsBookmarkCaption,
    IdsRemoveBookmark,
    IdsSettingsCaption,
    IdsCopy,
    IdsSelectAll,
    IdsNoPointGlyphs,   // %1: the face
    IdsCantillationNeedsUnicode,
    IdsNoMarkGlyphs,       // %1: the face, %2: the installed faces that draw the marks
    IdsNoFaceDrawsMarks,   // %1: the face
    IdsDrawsMarksMark,     // after a face in the list that draws the cantillation marks
    // Names a screen reader says
    IdsNameContents,
    IdsNameKeyboard,
    IdsNameSpace,
    IdsNameErase,   // the on-screen keyboard's fourth row
    IdsNameMaqaf,
    IdsNameAnyLetter,
    IdsNameKetiv,   // %1: the letters a scroll writes for a word read otherwise
    IdsNameAnyLetters,
    // Go To and references
    IdsGoToCaption = 1100,
    IdsRefEmpty,
    IdsRefNoBook,   // %1: what was typed
    IdsRefNeedsBook,
    IdsRefTooManyNumbers,   // %1: what was typed
    IdsRefBadNumber,        // %1: the word
    IdsRefNoChapter,        // %1: the book, %2: its chapter count
    IdsRefNoVerse,
    IdsRefVerseCount,   // %1: the book, %2: the chapter, %3: its verse count
    IdsRefChapterUnread,
    IdsRefIndexUnread,
    IdsRefBookHasNoChapter,   // %1: the chapter
    IdsRefNoMaftir,
    IdsRefNoAliyah,       // %1, %2: the portion's English and Hebrew names
    IdsRefJoinedAliyah,   // %1, %2: the two portions' English names, %3, %4: their Hebrew names
    IdsBookFallback,      // %1: the book's number
    IdsBookName1,         // the five books' names, 1..5 in order
    // Choose Font
    IdsFontCaption = 1200,
    IdsEncodingHigh,
    IdsEncoding224,
    IdsEncodingLatin,
    IdsEncodingUnicode,
    IdsDefaultFace,
    IdsFontRefused,   // %1: the face, %2: why, %3: the face kept
    IdsFontLacksHebrew,
    IdsFontLacksCodes,   // %1: the encoding
    IdsFontLegacyAsk,    // %1: the face, %2: the encoding
    IdsNoHebrewFont,
    IdsNoHebrewMark,   // after a face in the list that cannot show the text
    // About
    IdsOpenerMissing = 1300,   // %1: the address
    // Command bar tooltips, in button order
    IdsTipPrevious = 1400,
    IdsTipChooseArticle,
    IdsTipNext,
    IdsTipFont,
    IdsTipSearch,
    IdsTipSearchAgain,
    // Find All
    IdsOneVerse = 1500,
    IdsVerses,   // %1: how many
    IdsOneMatch,
    IdsMatches,        // %1: how many
    IdsCountsJoined,   // %1: the verses, %2: the matches
    IdsTypeAWord,
    IdsNoVerseMatches,
    IdsNameFindAllBox,   // the pane's box, for a screen reader
    IdsGroupCounts,      // a book's or portion's row for a screen reader; %1: its name, %2: its counts
};

// The text in the interface language; empty when the resources have none.
const WCHAR* UiText(UINT id);
// The text with %1, %2, ... replaced by the arguments in order.
std::u16string UiFormat(UINT id, std::initializer_list<std::u16string> arguments);
