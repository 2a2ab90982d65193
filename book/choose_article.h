// The Choose Article dialog: the table of contents, with the bookmarks section in front, as a collapsible
// outline filling the main window's text area.
#pragma once
#include "core/state.h"

constexpr uint16_t kChooseArticleDialogId = 118;

// Returns the chapter tapped, the chapter passed in (OK, or when the dialog cannot run), or 0 (Cancel).
// The portions tree starts on the portion of `verse` in `chapter` (closed for verse 0); *chosenVerse
// (when given) gets the verse an aliyah picked there begins with (its chapter is the result), 0 for a
// chapter's entry.
uint16_t ShowChooseArticle(HINSTANCE instance, HWND owner, uint16_t chapter, const FontSettings* font,
                           uint16_t verse = 0, uint16_t* chosenVerse = nullptr);
INT_PTR ChooseArticleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
