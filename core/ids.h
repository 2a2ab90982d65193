// The program's vocabulary of ids: its commands, which the menus and the toolbar in resources/ send and
// app/ carries out, and the ids of the resources that are not a dialog's own.
#pragma once
#include "platform/types.h"

// Commands of the menu bar, the toolbar and other programs.
constexpr UINT CmdChooseArticleAlt = 107;
constexpr UINT CmdNextArticle = 109;
constexpr UINT CmdPreviousArticle = 110;
constexpr UINT CmdSearch = 116;
constexpr UINT CmdSearchAgain = 117;
constexpr UINT CmdChooseArticle = 119;
constexpr UINT CmdReverse = 122;
constexpr UINT CmdBookmark = 123;
constexpr UINT CmdCheckForUpdates = 129;
constexpr UINT CmdAbout = 40004;
constexpr UINT CmdExit = 40005;
constexpr UINT CmdFont = 40006;
constexpr UINT CmdGoTo = 40007;
constexpr UINT CmdBack = 40008;
constexpr UINT CmdForward = 40009;
constexpr UINT CmdShowDivisions = 40010;
constexpr UINT CmdThisWeek = 40020;
constexpr UINT CmdCalendarAutomatic = 40021;   // the three take the CalendarChoices in order
constexpr UINT CmdCalendarIsrael = 40022;
constexpr UINT CmdCalendarDiaspora = 40023;
// The desktop's own commands (keys and the text's context menu).
constexpr UINT CmdCopy = 40101;
constexpr UINT CmdSelectAll = 40102;
constexpr UINT CmdZoomIn = 40103;
constexpr UINT CmdZoomOut = 40104;
constexpr UINT CmdZoomReset = 40105;
constexpr UINT CmdFullScreen = 40106;
constexpr UINT CmdFindAll = 40110;
constexpr UINT CmdHidePoints = 40120;
constexpr UINT CmdShowCantillation = 40121;
// The View menu's language and colours.
constexpr UINT CmdLanguageAutomatic = 40201;
constexpr UINT CmdLanguageHebrew = 40202;
constexpr UINT CmdLanguageEnglish = 40203;
constexpr UINT CmdColoursAutomatic = 40211;
constexpr UINT CmdColoursLight = 40212;
constexpr UINT CmdColoursDark = 40213;

// Resource ids (the dialogs' templates have theirs beside their code).
constexpr int IdMainIcon = 101;
constexpr int IdMenuBar = 102;
constexpr int IdToolbarBitmap = 114;
