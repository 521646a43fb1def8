#pragma once

// The object names of the windows' controls, which the tests and the
// screenshot renderer find the controls by. They are the names the original
// windows gave their controls; here each is given once, under a name that
// says what the control is.
namespace Control {

// The main window: the splash and the tray menu.
inline constexpr char SplashIcon[] = "Image1";
inline constexpr char SplashTitle[] = "Label1";
inline constexpr char TrayMenuSettings[] = "N1";
inline constexpr char TrayMenuSeparator[] = "N2";
inline constexpr char TrayMenuExit[] = "N3";
inline constexpr char NoTrayHint[] = "HintLabel"; // shown when the window stays

// The options window as a whole.
inline constexpr char Pages[] = "PageControl1";
inline constexpr char StartupCheckTimer[] = "Timer2";

// "ユーザ情報"
inline constexpr char AccessTokenBox[] = "AccessTokenBox";
inline constexpr char AccessTokenSecretBox[] = "AccessTokenSecretBox";
inline constexpr char FetchTokens[] = "Button1"; // "取得": opens "アプリ認証"
inline constexpr char SetTokens[] = "Button23";  // "設定": hands the boxes to the client

// "EEW"
inline constexpr char EEWEnabled[] = "CheckBox5";
inline constexpr char EEWItems[] = "ListBox1";
inline constexpr char EEWAddItem[] = "Button6";
inline constexpr char EEWLiteral[] = "StringBox";
inline constexpr char EEWAddLiteral[] = "Button12";
inline constexpr char EEWLiteralNotice[] = "EEWLiteralNotice"; // why a literal was refused
inline constexpr char EEWHalfWidthBlank[] = "RadioButton1";
inline constexpr char EEWFullWidthBlank[] = "RadioButton2";
inline constexpr char EEWComma[] = "RadioButton3";
inline constexpr char EEWLineBreak[] = "RadioButton4";
inline constexpr char EEWAddSeparator[] = "Button14";
inline constexpr char EEWTemplate[] = "ListBox2";
inline constexpr char EEWLength[] = "Label2";
inline constexpr char EEWRemove[] = "Button5";
inline constexpr char EEWMoveDown[] = "Button7";
inline constexpr char EEWMoveUp[] = "Button8";
inline constexpr char EEWExample[] = "Button13";

// "送信条件"
inline constexpr char ConditionsOn[] = "CheckBox6";
inline constexpr char VorlaneSet[] = "RadioButton12";
inline constexpr char OwnSet[] = "RadioButton11";
inline constexpr char ConditionsGroup[] = "GroupBox14";
inline constexpr char Thresholds[] = "RadioButton10";
inline constexpr char MagnitudeOn[] = "CheckBox13";
inline constexpr char MagnitudeValue[] = "Edit8";
inline constexpr char MagnitudeStepper[] = "UpDown2";
inline constexpr char IntensityOn[] = "CheckBox14";
inline constexpr char IntensityValue[] = "Edit7";
inline constexpr char IntensityStepper[] = "UpDown3";
inline constexpr char WarningOnly[] = "RadioButton9";
// Later reports of one earthquake.
inline constexpr char OnlyChanges[] = "OnlyChangesBox";
inline constexpr char Thread[] = "ThreadBox";
// The arrows inside a stepper.
inline constexpr char StepperUp[] = "Up";
inline constexpr char StepperDown[] = "Down";

// "強震モニタ"
inline constexpr char KMMEnabled[] = "CheckBox1";
inline constexpr char KMMLogOnly[] = "CheckBox4";
inline constexpr char KMMItems[] = "ListBox3";
inline constexpr char KMMAddItem[] = "Button15";
inline constexpr char KMMLiteral[] = "Edit1";
inline constexpr char KMMAddLiteral[] = "Button16";
inline constexpr char KMMLiteralNotice[] = "KMMLiteralNotice";
inline constexpr char KMMHalfWidthBlank[] = "RadioButton5";
inline constexpr char KMMFullWidthBlank[] = "RadioButton6";
inline constexpr char KMMComma[] = "RadioButton7";
inline constexpr char KMMLineBreak[] = "RadioButton8";
inline constexpr char KMMAddSeparator[] = "Button17";
inline constexpr char KMMTemplate[] = "ListBox4";
inline constexpr char KMMLength[] = "Label3";
inline constexpr char KMMRemove[] = "Button18";
inline constexpr char KMMMoveDown[] = "Button19";
inline constexpr char KMMMoveUp[] = "Button20";
inline constexpr char KMMExample[] = "Button21";

// "地震情報": the template of the feed's earthquake information.
inline constexpr char QuakeInfoEnabled[] = "QuakeInfoBox";
inline constexpr char QuakeInfoMinIntensity[] = "MinIntensityBox"; // 震度1 .. 震度7
inline constexpr char QuakeInfoItems[] = "QuakeInfoItems";
inline constexpr char QuakeInfoAddItem[] = "QuakeInfoAddItem";
inline constexpr char QuakeInfoLiteral[] = "QuakeInfoLiteral";
inline constexpr char QuakeInfoAddLiteral[] = "QuakeInfoAddLiteral";
inline constexpr char QuakeInfoTemplate[] = "QuakeInfoTemplate";
inline constexpr char QuakeInfoLength[] = "QuakeInfoLength";
inline constexpr char QuakeInfoRemove[] = "QuakeInfoRemove";
inline constexpr char QuakeInfoExample[] = "QuakeInfoExample";

// "アプリ認証"
inline constexpr char StepOne[] = "Button9";
inline constexpr char StepTwo[] = "Button10";
inline constexpr char StepThree[] = "Button11";
inline constexpr char Pin[] = "Edit2";
inline constexpr char ManualText[] = "Memo2";
inline constexpr char ManualPost[] = "Button3";
inline constexpr char ApiChoice[] = "ApiBox"; // Twitter API 1.1 or X API v2
inline constexpr char ManualLength[] = "Label1";
inline constexpr char ManualClear[] = "Button4";

// "P2P地震情報": the feed.
inline constexpr char FeedOn[] = "P2PQuakeBox";
inline constexpr char FeedHost[] = "P2PQuakeHostBox";
inline constexpr char FeedHostNotice[] = "P2PQuakeHostNotice"; // why a host cannot be used
inline constexpr char FeedStatus[] = "FeedStatusLabel";
inline constexpr char FeedStatusTimer[] = "FeedStatusTimer";
inline constexpr char FeedAbout[] = "FeedAboutLabel";

// "ログ"
inline constexpr char Panel[] = "Memo1";
inline constexpr char PanelClear[] = "Button2";
inline constexpr char ShowConfiguration[] = "Button22";
inline constexpr char Folders[] = "FolderLabel";
inline constexpr char Autostart[] = "AutostartBox"; // "ログイン時に起動"

// The output-example window.
inline constexpr char ExampleOk[] = "Button1";

} // namespace Control
