// What the layers below app/ ask of the application. app/ fills the record in at start
// (InstallAppHooks); an empty entry does nothing.
#pragma once

struct AppHooksRec {
    void (*EndProgram)();     // memory ran out: write back what can be written and stop
    void (*ChapterShown)();   // a lower layer put another chapter on screen: menu checks and title follow it
    void (*TopLineMoved)();   // the reading view's top line may have moved: the title follows it
};

extern AppHooksRec AppHooks;
