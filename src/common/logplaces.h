#pragma once

#include <QString>

// Every place and every fixed message that reaches the log files. Users and
// their scripts know these texts from ZentrelError.log and ZentrelInfo.log,
// so they stay as they are, byte for byte, whatever the code that writes them
// is called; most places still carry the names the original windows gave
// their controls and handlers. The message of a failure is the failure's own
// text and stays with the code that raises it.
namespace LogPlace {

// Composing a record (compose/).
inline const QString MakeList = QStringLiteral("TOptionsForm.MakeList");
inline const QString GetYuyoSec = QStringLiteral("TOptionsForm.MakeList.GetYuyoSec");
inline const QString KeihoExists = QStringLiteral("TOptionsForm.MakeList.KeihoExists");
inline const QString MakeKMMList = QStringLiteral("TOptionsForm.MakeKMMList");
inline const QString StrToDateTimeEx2 = QStringLiteral("StrToDateTimeEx2");

// The dispatch tick and the posting paths (posting/).
inline const QString DispatchTick = QStringLiteral("TOptionsForm.MakeList.Timer1Timer");
inline const QString PostTweet = QStringLiteral("TOptionsForm.PostTweet");
// Followed by the destination's name ("Posting.Twitter").
inline const QString PostingPrefix = QStringLiteral("Posting.");
// A later report of an earthquake left out because it tells nothing new.
inline const QString OnlyChanges = QStringLiteral("Posting.OnlyChanges");
// The record lines waiting to be composed, after PostingPrefix.
inline const QString RecordQueue = QStringLiteral("Queue");
// A report left out because it came by another way already.
inline const QString Duplicate = QStringLiteral("Posting.Duplicate");

// The options window as a whole.
inline const QString OptionsFormCreate = QStringLiteral("TOptionsForm.FormCreate");
inline const QString OptionsFormDestroy = QStringLiteral("TOptionsForm.FormDestroy");
inline const QString ReadIni = QStringLiteral("TOptionsForm.ReadIni");
inline const QString WriteIni = QStringLiteral("TOptionsForm.WriteIni");
inline const QString MessageCallBack = QStringLiteral("TOptionsForm.MessageCallBack");

// The page "投稿先": followed by the destination's name ("Mastodon").
inline const QString ConnectSuffix = QStringLiteral(".Connect");
inline const QString DisconnectSuffix = QStringLiteral(".Disconnect");

// The page "ユーザ情報".
inline const QString AccessTokenSecretBoxClick =
    QStringLiteral("TOptionsForm.AccessTokenSecretBoxClick");
inline const QString AccessTokenSet = QStringLiteral("TOptionsForm.Button23Click");

// The template pages "EEW" and "強震モニタ".
inline const QString EEWAddItem = QStringLiteral("TOptionsForm.Button6Click");
inline const QString EEWAddLiteral = QStringLiteral("TOptionsForm.Button12Click");
inline const QString EEWAddSeparator = QStringLiteral("TOptionsForm.Button14Click");
inline const QString EEWRemove = QStringLiteral("TOptionsForm.Button5Click");
inline const QString EEWMoveDown = QStringLiteral("TOptionsForm.Button7Click");
inline const QString EEWMoveUp = QStringLiteral("TOptionsForm.Button8Click");
inline const QString EEWExample = QStringLiteral("TOptionsForm.Button13Click");
inline const QString EEWCount = QStringLiteral("TOptionsForm.CountTweetChar");
inline const QString KMMAddItem = QStringLiteral("TOptionsForm.Button15Click");
inline const QString KMMAddLiteral = QStringLiteral("TOptionsForm.Button16Click");
inline const QString KMMAddSeparator = QStringLiteral("TOptionsForm.Button17Click");
inline const QString KMMRemove = QStringLiteral("TOptionsForm.Button18Click");
inline const QString KMMMoveDown = QStringLiteral("TOptionsForm.Button19Click");
inline const QString KMMMoveUp = QStringLiteral("TOptionsForm.Button20Click");
inline const QString KMMExample = QStringLiteral("TOptionsForm.Button21Click");
inline const QString KMMCount = QStringLiteral("TOptionsForm.CountTweetChar2");

// The template page "地震情報".
inline const QString QuakeInfoAddItem = QStringLiteral("QuakeInfoPage.AddItem");
inline const QString QuakeInfoAddLiteral = QStringLiteral("QuakeInfoPage.AddLiteral");
inline const QString QuakeInfoAddSeparator = QStringLiteral("QuakeInfoPage.AddSeparator");
inline const QString QuakeInfoRemove = QStringLiteral("QuakeInfoPage.Remove");
inline const QString QuakeInfoMoveDown = QStringLiteral("QuakeInfoPage.MoveDown");
inline const QString QuakeInfoMoveUp = QStringLiteral("QuakeInfoPage.MoveUp");
inline const QString QuakeInfoExample = QStringLiteral("QuakeInfoPage.Example");
inline const QString QuakeInfoCount = QStringLiteral("QuakeInfoPage.Count");

// The page "送信条件".
inline const QString VorlaneSetChosen = QStringLiteral("TOptionsForm.RadioButton12Click");
inline const QString OwnSetChosen = QStringLiteral("TOptionsForm.RadioButton11Click");
inline const QString ThresholdsChosen = QStringLiteral("TOptionsForm.RadioButton10Click");
inline const QString WarningOnlyChosen = QStringLiteral("TOptionsForm.RadioButton9Click");
inline const QString MagnitudeToggled = QStringLiteral("TOptionsForm.CheckBox13Click");
inline const QString IntensityToggled = QStringLiteral("TOptionsForm.CheckBox14Click");
inline const QString MagnitudeStepping = QStringLiteral("TOptionsForm.UpDown2ChangingEx");
inline const QString IntensityStepping = QStringLiteral("TOptionsForm.UpDown3ChangingEx");

// The page "アプリ認証".
inline const QString StepOne = QStringLiteral("TOptionsForm.Button9Click");
inline const QString StepTwo = QStringLiteral("TOptionsForm.Button10Click");
inline const QString StepThree = QStringLiteral("TOptionsForm.Button11Click");
inline const QString ManualPost = QStringLiteral("TOptionsForm.Button3Click");
inline const QString ManualClear = QStringLiteral("TOptionsForm.Button4Click");
inline const QString ManualTextChanged = QStringLiteral("TOptionsForm.Memo2Change");

// The page "ログ".
inline const QString PanelClear = QStringLiteral("TOptionsForm.Button2Click");
inline const QString ShowConfiguration = QStringLiteral("TOptionsForm.Button22Click");
inline const QString AutostartToggled = QStringLiteral("TOptionsForm.AutostartBoxClick");

// The output-example window.
inline const QString ExampleClose = QStringLiteral("TDisplayForm.Button1Click");

// The main window and Vorlane's messages (app/, link/).
inline const QString MainFormCreate = QStringLiteral("TMainForm.FormCreate");
inline const QString MainFormDestroy = QStringLiteral("TMainForm.FormDestroy");
inline const QString MainFormNoTray = QStringLiteral("TMainForm.NoTray");
inline const QString PopFromMMF = QStringLiteral("TMainForm.PopFromMMF");
inline const QString WMLinkShow = QStringLiteral("TMainForm.WMLinkShow");
inline const QString WMLinkData = QStringLiteral("TMainForm.WMLinkData");
inline const QString WMLinkClose = QStringLiteral("TMainForm.WMLinkClose");
inline const QString WMLinkArea = QStringLiteral("TMainForm.WMLinkArea");
inline const QString WMLinkInit = QStringLiteral("TMainForm.WMLinkInit");
inline const QString WMLinkPopup = QStringLiteral("TMainForm.WMLinkPopup");
inline const QString FromVorlane = QStringLiteral("From Vorlane"); // the info log's place

// The shared-memory string list; the place of each operation.
inline const QString ListMapFile = QStringLiteral("TMMFileStringList.MapFile");
inline const QString ListLoadFat = QStringLiteral("TMMFileStringList.LoadFat");
inline const QString ListSaveFat = QStringLiteral("TMMFileStringList.SaveFat");
inline const QString ListClear = QStringLiteral("TMMFileStringList.Clear");
inline const QString ListAdd = QStringLiteral("TMMFileStringList.Add");
inline const QString ListGetString = QStringLiteral("TMMFileStringList.GetString");
inline const QString ListDestroy = QStringLiteral("TMMFileStringList.Destroy");
inline const QString ListReopen = QStringLiteral("TMMFileStringList.ReopenIfStale");

// The program's start and the message socket (app/, platform/).
inline const QString Startup = QStringLiteral("Zentrel.Startup");
inline const QString SocketListen = QStringLiteral("MessageServer.Listen");
inline const QString SocketAcceptPeer = QStringLiteral("MessageServer.AcceptPeer");

// The settings file (platform/).
inline const QString IniWriteString = QStringLiteral("IniFile.WriteString");

// The Twitter client (twitter/).
inline const QString AccessLogAppend = QStringLiteral("TAccessLog.Append");
inline const QString TwitterBotReport = QStringLiteral("TTwitterBot.Report");

} // namespace LogPlace

// The Twitter client's reports: "Info: " or "Error: " and the operation's name,
// then "OK" or the error. An info report goes to the info log as it stands and
// an error to the error log under the operation's name (LogClientReport).
namespace TwitterReport {
inline const QString InfoPrefix = QStringLiteral("Info: ");
inline const QString ErrorPrefix = QStringLiteral("Error: ");
inline const QString Ok = QStringLiteral("OK");

inline const QString GetRequestToken = QStringLiteral("GetRequestToken");
inline const QString RequestVerifier = QStringLiteral("RequestVerifier");
inline const QString GetAccessToken = QStringLiteral("GetAccessToken");
inline const QString GetConfiguration = QStringLiteral("GetConfiguration");
inline const QString GetTweets = QStringLiteral("GetTweets");
inline const QString PostTweet = QStringLiteral("PostTweet");
inline const QString PostTweetBig = QStringLiteral("PostTweetBig");
inline const QString PostTweetMedia = QStringLiteral("PostTweet/Media");
inline const QString CreateSignature = QStringLiteral("CreateSignature");
} // namespace TwitterReport

// The Twitter client's own messages.
namespace TwitterMessage {
// %1 why the picture cannot be read (missing, refused as unsafe, too large).
inline const QString PictureLeftOut = QStringLiteral("画像を読めないため画像なしで投稿します (%1)");
// %1 the refusal; the picture goes out without its description.
inline const QString PictureUndescribed = QStringLiteral("画像の説明を設定できませんでした: %1");
} // namespace TwitterMessage

// Messages the program writes to the logs in its own words.
namespace LogMessage {
inline const QString UnknownFailure = QStringLiteral("unknown failure");
// Followed by the number, its control characters shown as "?".
inline const QString BadPictureNumber = QStringLiteral("不正な画像番号です: ");
// Step 1 without the application's credentials (also shown in the log panel).
inline const QString MissingCredentials =
    QStringLiteral("Error: GetRequestToken: the consumer key or the consumer secret is not set "
                   "(ZENTREL_CONSUMER_KEY, ZENTREL_CONSUMER_SECRET)");
// A report held back past the age limit: %1 its label, %2 its age in seconds.
inline const QString StaleReport = QStringLiteral("古くなったため送信しません: %1 (到着から%2秒)");
// The service asked to wait longer than the report may still wait: %1 its
// label, %2 the seconds left to wait.
inline const QString RateLimitedReport =
    QStringLiteral("待機の指示が明ける前に古くなるため送信しません: %1 (あと%2秒)");
// A later report of a posted earthquake that tells nothing new, left out
// (place OnlyChanges): %1 its label.
inline const QString NothingNew = QStringLiteral("同一地震の続報: 変化なし (%1)");
// The same report came from another source before (place Duplicate): %1
// its label, %2 that source ("Vorlane", "P2P地震情報").
inline const QString AlreadyReceived = QStringLiteral("%2から受信済みのため投稿しません: %1");
// The service refused a post as an answer to another; it goes out on its
// own: %1 the post it was to answer, %2 the refusal.
inline const QString ReplyRefused =
    QStringLiteral("返信として投稿できないため単独で投稿します (返信先 %1): %2");
// Zentrel ended while the report waited for the service's wait to pass, or
// for its turn: %1 its label.
inline const QString EndedBeforePosting = QStringLiteral("終了したため送信しません: %1");
// Zentrel ended before a record line was composed into a report: %1 the
// line's kind, time stamp and report number.
inline const QString EndedBeforeComposing = QStringLiteral("終了したため処理しません: %1");
// A service asked to wait longer than Zentrel keeps, added to the line of
// the failure: %1 the seconds asked for, %2 those kept.
inline const QString RateLimitShortened =
    QStringLiteral(" (待機の指示 %1秒は長すぎるため%2秒に縮めます)");
// A destination's client failed in a way it did not catch itself: %1 the
// report's label, %2 the failure.
inline const QString PostBroke = QStringLiteral("送信できませんでした: %1 (%2)");
// The main window stays open because the desktop has no system tray.
inline const QString NoTray =
    QStringLiteral("no system tray: the main window stays open; its menu (right button) and a "
                   "double-click open the settings (設定) or end Zentrel (終了)");
inline const QString PeerCredentialsUnreadable =
    QStringLiteral("cannot read the peer's credentials");
// %1 the peer's user id, %2 its process id.
inline const QString PeerRefused =
    QStringLiteral("refused a connection from user id %1 (process %2)");
// %1 the most connections served at once.
inline const QString ConnectionCapReached =
    QStringLiteral("%1 connections are open: further ones are closed until some end");
inline const QString DescriptorsExhausted =
    QStringLiteral("no file descriptor left for a new connection: it was closed");
// %1 why.
inline const QString ListeningStopped = QStringLiteral("stopped listening (%1); listening again");

inline const QString NulInText = QStringLiteral("the text holds a NUL character; nothing was sent");
// A destination that is on but whose host setting cannot be used.
inline const QString BadHost =
    QStringLiteral("the host setting is not a host name with an optional port");
// %1 what was found in the way (the runtime folder, the lock file, the socket).
inline const QString StartRefused = QStringLiteral("cannot start: %1");
// %1 why the settings file was not read, %2 where the settings will go instead.
inline const QString SettingsNotRead =
    QStringLiteral("%1; the file is left as it is and the settings will be written to %2");
// %1 the file written, %2 the settings file left alone.
inline const QString SettingsWrittenBeside =
    QStringLiteral("the settings were written to %1; %2 was left as it is");
// %1 why.
inline const QString SettingsNotWritten = QStringLiteral("the settings could not be written: %1");
// %1 the section, %2 the key of a value the settings file refused, %3 why.
inline const QString IniValueRefused =
    QStringLiteral("[%1] %2: the value %3 and was not written; the stored value is kept");

// The info log's lines about Vorlane's messages (place FromVorlane).
inline const QString VorlaneShow = QStringLiteral("Show");
inline const QString VorlaneDataReceived = QStringLiteral("Data Received");
inline const QString VorlaneClose = QStringLiteral("Close");
inline const QString VorlaneAreaCodeReceived = QStringLiteral("AreaCode Received");
inline const QString VorlaneFatInitialized = QStringLiteral("Fat Initialized");
} // namespace LogMessage

// The Bluesky destination (bluesky/): places after "Error: " or "Info: ",
// and its messages.
namespace BlueskyPlace {
inline const QString CreateSession = QStringLiteral("Bluesky.CreateSession");
inline const QString RefreshSession = QStringLiteral("Bluesky.RefreshSession");
inline const QString UploadBlob = QStringLiteral("Bluesky.UploadBlob");
inline const QString CreateRecord = QStringLiteral("Bluesky.CreateRecord");
inline const QString Text = QStringLiteral("Bluesky.Text");
inline const QString Reply = QStringLiteral("Bluesky.Reply");

// Neither a session nor a handle and app password.
inline const QString NotConnected =
    QStringLiteral("ログインしていません (ハンドルとアプリパスワードが未設定です)");
// %1 the report's label, %2 the text's length in graphemes, %3 the limit.
inline const QString TextCut = QStringLiteral("本文を%3文字に切り詰めて投稿します: %1 (%2文字)");
// %1 the report's label, %2 the text's length in UTF-8 bytes, %3 the byte
// limit, %4 the graphemes kept ("…" included).
inline const QString TextCutBytes =
    QStringLiteral("本文が%3バイトを超えるため%4文字に切り詰めて投稿します: %1 (%2バイト)");
// %1 the report's label, %2 the picture's size in bytes, %3 the limit.
inline const QString PictureTooLarge =
    QStringLiteral("画像が%3バイトを超えるため画像なしで投稿します: %1 (%2バイト)");
// %1 the report's label, %2 why.
inline const QString PictureUnreadable =
    QStringLiteral("画像を読めないため画像なしで投稿します: %1 (%2)");
// %1 the report's label, %2 the picture's size in bytes, %3 the server's
// limit, from now on applied before the upload.
inline const QString PictureRefusedForSize = QStringLiteral(
    "サーバーが%3バイトを超える画像を受け付けないため画像なしで投稿します: %1 (%2バイト)");
// %1 the report's label, %2 the server's answer.
inline const QString ReplyRefused =
    QStringLiteral("返信として投稿できなかったため単独で投稿します: %1 (%2)");
// %1 the report's label: the post named an earlier post Bluesky did not give.
inline const QString ReplyUnknown = QStringLiteral("返信先が分からないため単独で投稿します: %1");
// %1 the server's answer, %2 the seconds to wait.
inline const QString RateLimited = QStringLiteral("%1 (%2秒後まで待機)");
} // namespace BlueskyPlace

// The Mastodon destination and its authorization (mastodon/): the places of
// its reports ("Error: Mastodon.PostStatus") and its own messages.
namespace MastodonPlace {
inline const QString Name = QStringLiteral("Mastodon");
inline const QString RegisterApp = QStringLiteral("Mastodon.RegisterApp");
inline const QString GetToken = QStringLiteral("Mastodon.GetToken");
inline const QString VerifyCredentials = QStringLiteral("Mastodon.VerifyCredentials");
inline const QString RevokeToken = QStringLiteral("Mastodon.RevokeToken");
inline const QString UploadMedia = QStringLiteral("Mastodon.UploadMedia");
inline const QString PostStatus = QStringLiteral("Mastodon.PostStatus");
inline const QString PostReply = QStringLiteral("Mastodon.PostReply");
inline const QString CheckStatus = QStringLiteral("Mastodon.CheckStatus");

inline const QString NotConnected =
    QStringLiteral("the account is not connected (no access token)");
inline const QString EmptyCode = QStringLiteral("no authorization code was entered");
inline const QString NoAppRegistration =
    QStringLiteral("no application is registered yet: connect the account first");
// %1 what is missing.
inline const QString UnexpectedAnswer = QStringLiteral("the answer holds no %1");
// %1 the limit, %2 the report's label.
inline const QString TextCut =
    QStringLiteral("the text is longer than the instance's limit of %1 characters and was cut: %2");
// %1 the limit, %2 the report's label.
inline const QString NothingLeft = QStringLiteral(
    "the instance's limit of %1 characters leaves nothing of the text; nothing was posted: %2");
// %1 why the reply was refused.
inline const QString ReplyRefused =
    QStringLiteral("the reply was refused (%1); the report was posted on its own");
// %1 why.
inline const QString PictureLeftOut =
    QStringLiteral("the picture could not be attached (%1); the report was posted without it");
// %1 seconds.
inline const QString PictureStillProcessing =
    QStringLiteral("the instance was still processing the picture after %1 s");
// %1 why, %2 seconds to wait.
inline const QString RateLimited = QStringLiteral("%1; the instance asks to wait %2 s");
// %1 the visibility of the posts.
inline const QString StatusNotListed =
    QStringLiteral("the token lacks read:statuses, without which the instance lists no %1 status");
// %1 why, %2 the report's label.
inline const QString StatusUnchecked =
    QStringLiteral("whether the status was made could not be checked (%1); it is sent again with "
                   "the same Idempotency-Key, which a slow instance may take twice: %2");
inline const QString ReconnectForScope =
    QStringLiteral(". Connect the account again on 投稿先 to grant read:statuses");
} // namespace MastodonPlace

// The Misskey destination's places ("Error: Misskey.CreateNote") and messages.
namespace MisskeyPlace {
inline const QString UploadFile = QStringLiteral("Misskey.UploadFile");
inline const QString CreateNote = QStringLiteral("Misskey.CreateNote");
inline const QString Reply = QStringLiteral("Misskey.Reply");
inline const QString CutText = QStringLiteral("Misskey.CutText");
inline const QString MiAuth = QStringLiteral("Misskey.MiAuth");
inline const QString UseToken = QStringLiteral("Misskey.UseToken");

// %1 the report's label, %2 the limit in characters.
inline const QString TextCut = QStringLiteral("文字数の上限を超えたため%2文字に切り詰めました: %1");
// %1 the report's label, %2 why the reply was refused.
inline const QString ReplyRefused =
    QStringLiteral("返信として投稿できなかったため単独で投稿します: %1 (%2)");
// %1 the report's label, %2 why the picture is left out.
inline const QString PictureLeftOut = QStringLiteral("画像なしで投稿します: %1 (%2)");
} // namespace MisskeyPlace

// The P2P地震情報 feed (feed/): its places and its fixed messages.
namespace FeedPlace {
inline const QString Connection = QStringLiteral("P2PQuake.Connection");
inline const QString Message = QStringLiteral("P2PQuake.Message");
inline const QString History = QStringLiteral("P2PQuake.History");
} // namespace FeedPlace

namespace FeedMessage {
// %1 the address.
inline const QString Connected = QStringLiteral("接続しました: %1");
// %1 why, %2 the seconds until the next attempt.
inline const QString Lost = QStringLiteral("接続が切れました (%1)。%2秒後に再接続します");
inline const QString CannotConnect = QStringLiteral(
    "接続できません (%1)。%2秒後に再接続します (つながるまで繰り返し、記録しません)");
// %1 the seconds without a message.
inline const QString Silent = QStringLiteral("%1秒間応答がありません");
inline const QString ConnectTimedOut = QStringLiteral("接続が時間内に完了しません");
// %1 the setting as given.
inline const QString BadHost = QStringLiteral("接続先が正しくありません: %1");
// %1 how many messages the history gave, %2 how many of them are passed on.
inline const QString CaughtUp =
    QStringLiteral("再接続後に履歴を読みました: %1件のうち新しい報告%2件を送ります");
// %1 why.
inline const QString HistoryFailed = QStringLiteral("履歴を読めません: %1");
// %1 why the message was refused.
inline const QString BadMessage = QStringLiteral("不正なメッセージを無視しました: %1");
inline const QString TooManyBadMessages =
    QStringLiteral("不正なメッセージが続くため、この接続では以降を記録しません");
// %1 the report's label.
inline const QString TestMessage = QStringLiteral("テストのため投稿しません: %1");
// %1 the report's label, %2 its age in seconds.
inline const QString StaleMessage = QStringLiteral("古いため投稿しません: %1 (受信から%2秒)");
// %1 the kind the line starts with.
inline const QString NotAFeedRecord = QStringLiteral("フィードからは受け付けない種別です: %1");
// %1 how many messages were dropped.
inline const QString TooManyHeld =
    QStringLiteral("履歴を読む間に届いたメッセージが多すぎるため%1件を捨てました");
} // namespace FeedMessage
