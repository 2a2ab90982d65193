// The desktop's accessibility registry, told of the reader again whenever it starts again.
#pragma once

// Called once the platform has started.
void FollowAccessibilityRegistry();
