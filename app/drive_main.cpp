// The headless driver: runs the real program offscreen and feeds it a script.
#include "app/app.h"
#include "platform/platform.h"
#include "resources/tables.h"

int main(int argc, char** argv) {
    return 2;
}
