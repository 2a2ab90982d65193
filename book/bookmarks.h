// Bookmarked chapters: kept in AppState, stored as the "Bookmarks" registry value, and shown as a section
// in front of the table of contents.
#pragma once
#include <cstdint>

// Reads "Bookmarks" into AppState.BookmarkList and BookmarkCount (at start, after the node icons).
void LoadBookmarks();
// Writes the list back as "Bookmarks", with every save of the settings; FreeBookmarks follows the last.
void SaveBookmarks();
void FreeBookmarks();

// Takes a stored value's bytes as the bookmark list. The bytes are not kept: the list is built from the
// whole 16-bit elements before the first 0, so a damaged value never leads a walk past what was read.
void TakeStoredBookmarks(const uint8_t* bytes, uint32_t size);

// 1 when AppState.CurrentChapter is bookmarked, else 0.
int IsBookmarked();
// isBookmarked is the caller's IsBookmarked(): adds the current chapter, or removes it after asking.
void ToggleBookmark(bool isBookmarked);
void AddBookmark();
void RemoveBookmark();

// Puts the bookmarks section in front of a table-of-contents stream (which may be null). The caller owns
// the result; when it is a new stream, the one passed in has been freed.
uint8_t* MergeBookmarksIntoToc(uint8_t* stream);
