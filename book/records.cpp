// Chapter stream checks shared by the readers of expanded chapters.
#include "book/records.h"

bool IsWellFormedChapter(const uint8_t* chapter) {
    if (!chapter || IsStreamEnd(chapter)) return false;
    return IsRuleRecord(RecordStyle(chapter)) || RecordText(chapter)[0] != 0;
}

int CountRecords(const uint8_t* chapter) {
    int n = 0;
    for (const uint8_t* r = chapter; !IsStreamEnd(r); r = NextRecord(r)) ++n;
    return n;
}
