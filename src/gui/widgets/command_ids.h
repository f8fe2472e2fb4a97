// Command, control and resource numbers of the program, in one place.
#pragma once

namespace vektrum::inline gui::inline widgets::cmd {

// The program's own commands.
inline constexpr int kViewPanel = 130;     // View > editing panel
inline constexpr int kViewDnc = 131;       // View > DNC tab
inline constexpr int kImportIso = 132;     // File > Импорт > ISO
inline constexpr int kChangeSigns = 133;   // Правка > Изменить знаки
inline constexpr int kViewToolpath = 134;  // Вид > Траектория
inline constexpr int kProgramFacts = 135;  // Файл > Сведения о программе...
inline constexpr int kCheckProgram = 136;  // Правка > Проверить программу
inline constexpr int kSaveDncCode = 137;   // Файл > Сохранить код DNC...
inline constexpr int kGoToBlock = 140;     // Правка > Перейти к кадру
inline constexpr int kFindPrevious = 141;  // Shift+F3: the previous match of the search
inline constexpr int kImportGcode = 150;   // File > Импорт > G-код (CAM)...

// Standard commands, by their usual numbers.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57608;
inline constexpr int kFileMru1 = 57616;  // 57616..57623: recent files 1..8
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditFind = 57636;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditRepeat = 57640;  // F3: the next match of the search
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kHelpIndex = 57667;
inline constexpr int kContextHelp = 57669;
inline constexpr int kHelp = 57670;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// Status bar indicators.
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScrl = 59139;

// Resources.
inline constexpr int kMainMenu = 128;   // menu with no document open; also toolbar and accelerators
inline constexpr int kChildMenu = 129;  // menu while a document window is active
inline constexpr int kAboutDialog = 108;
inline constexpr int kRemoveAxisDialog = 106;
inline constexpr int kAddAxisDialog = 107;

// Buttons of the axis dialogs: each ends its dialog with its own number.
inline constexpr int kAddAxisX = 1025, kAddAxisY = 1026, kAddAxisZ = 1027, kAddAxisA = 1028;
inline constexpr int kRemoveAxisX = 1029, kRemoveAxisY = 1030, kRemoveAxisZ = 1031, kRemoveAxisA = 1032,
                     kRemoveAxisB = 1033;

// Page indexes of a document window.
inline constexpr int kPageText = 0;
inline constexpr int kPageHex = 1;
inline constexpr int kPageDnc = 2;

}  // namespace vektrum::gui::widgets::cmd
