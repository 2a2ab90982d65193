/*
 * Checks that a table installed with OverrideResourceTables is searched by both type and id,
 * yields each entry's size and data pointer, and stops answering once the override is cleared.
 */
#include <gtest/gtest.h>
#include "platform/resources.h"

TEST(Resources, FindsByTypeAndIdAndOverrideRestores) {
    static const unsigned char a[] = {1, 2, 3};
    // Both entries share id 1001 and differ only in type and size (3 and 1), so a lookup matching
    // on id alone would fail.
    static const ResourceEntry table[] = {{uint16_t(RT_RCDATA), 1001, a, 3}, {uint16_t(RT_DIALOG), 1001, a, 1}};
    OverrideResourceTables(table, 2);
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(1001), MAKEINTRESOURCEW(RT_RCDATA));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r), 3u);
    // Compared by pointer: the handle leads back to the table's own bytes.
    EXPECT_EQ(LoadResource(nullptr, r), a);
    EXPECT_EQ(SizeofResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(1001), MAKEINTRESOURCEW(RT_DIALOG))), 1u);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1002), MAKEINTRESOURCEW(RT_RCDATA)), nullptr);
    OverrideResourceTables(nullptr, 0);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), MAKEINTRESOURCEW(RT_DIALOG)), nullptr);
}
