// The cantillation layer beside the chapters: chapter n's marks are RCDATA 2000 + n, one resource a
// chapter (the whole book's marks do not fit one resource), written by the book compiler from the same
// source in the same build. Read only when the marks are shown.
//
// A chapter's marks, once expanded:
//   0 format (1)   1 verse count V   then V verse streams in verse order, each ending in a 0 byte
//   (text/marks.h says what a stream holds).
#pragma once
#include <cstdint>

constexpr int32_t kMarksChapterBase = 1000;   // asked of the chapter store as 1000 + n: resource 2000 + n
constexpr uint8_t kChapterMarksFormat = 1;

// A chapter's expanded marks, or nullptr when the program has none for it or they are malformed. The
// caller frees the result.
uint8_t* LoadChapterMarks(int chapter, uint32_t* size);
// Whether an expanded chapter's marks are well formed: format, count, and V streams of known bytes.
bool IsWellFormedChapterMarks(const uint8_t* bytes, uint32_t size);
// Verse `verse`'s marks in chapter `chapter`, or nullptr when there are none. The chapter's layer is read
// on the first call for it and kept until another chapter's is asked for.
const uint8_t* ChapterVerseMarks(int chapter, int verse);
// Drops the chapter kept, so the next call reads its layer again (the benchmark's chapter opening).
void ForgetChapterMarks();
// Verse `verse`'s stream (1-based) in a well-formed table, or nullptr when the chapter has fewer verses.
const uint8_t* VerseMarks(const uint8_t* bytes, uint32_t size, int verse);
