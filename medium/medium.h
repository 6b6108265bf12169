// The medium's vocabulary: the files setup.exe reads, their sections and keys, the
// defaults it reads them with, the message numbers of its catalogue and the platform
// tokens of SystemVersion. The texts are the media's own: a medium written for an earlier
// setup.exe must read the same, so none of them may change. docs/medium-guide.md
// describes each one; kMediumNames and kMessageNumbers are what its test checks.
#pragma once

namespace app {

// --- Files ------------------------------------------------------------------------------
// Beside setup.exe. Windows finds them without regard to case.
constexpr const char* kSetupInfName = "setup.inf";
constexpr const char* kSetupResName = "setupres.ini";
// Beside setup.exe, or left in the TEMP folder by a master setup.
constexpr const char* kSetupIcfName = "setup.icf";
// In the Windows folder of a computer a master setup prepared: names its status host.
constexpr const char* kHostIniName = "HOST.INI";
// A language's transform is "<language id>.mst" beside setup.exe.
constexpr const char* kTransformExtension = ".mst";

// --- setup.inf ----------------------------------------------------------------------------
constexpr const char* kSectionSetup = "Setup";
constexpr const char* kKeyMsiPkg = "MSIPKG";      // the full package
constexpr const char* kKeyMinorPkg = "MINORPKG";  // the minor-upgrade package, when no MSIPKG
constexpr const char* kKeyCmdLine = "CmdLine";    // appended to the installer's command line
constexpr const char* kKeyMultiLanguage = "MultiLanguage";
constexpr int kDefaultMultiLanguage = 1;
constexpr const char* kKeyProductName = "ProductName";  // "#key#" names a catalogue key
constexpr const char* kKeyProductDescriptor = "ProductDescriptor";
constexpr const char* kKeyLogFile = "LogFile";
constexpr const char* kKeySystemVersion = "SystemVersion";  // platform tokens, see below
constexpr const char* kKeyBitmap = "Bitmap";
constexpr const char* kKeySetBmpTitle = "SetBmpTitle";
constexpr int kDefaultSetBmpTitle = 1;

// Block rules 0 to 7: each key's name ends in the rule's number.
constexpr const char* kSectionUpgrade = "Upgrade";
constexpr const char* kKeyBlockReg = "BlockReg";
constexpr const char* kKeyBlockSubtype = "BlockSubtype";
constexpr int kDefaultBlockSubtype = -1;  // no rule
constexpr const char* kKeyBlockVer = "BlockVer";
constexpr const char* kKeyBlockMsgId = "BlockMsgID";
constexpr const char* kKeyGuiDll = "GUIDLL";  // the upgrade plug-in

// The two packages a SAP medium offers to choose from.
constexpr const char* kSectionSap = "SAP";
constexpr const char* kKeySql = "SQL";
constexpr const char* kKeyOracle = "Oracle";

// The installer engine's and the merge modules' setups run before the product.
constexpr const char* kSectionComponents = "Components";
constexpr const char* kKeyMsiSetup = "MSISetup";
constexpr const char* kKeyMsmSetup = "MSMSetup";

constexpr const char* kSectionProductInfo = "ProductInfo";
constexpr const char* kKeySetupResDll = "SetupResDll";

// Command1, Message1, Command2, ... up to the first missing command.
constexpr const char* kSectionPreInstall = "PreInstall";
constexpr const char* kSectionPostInstall = "PostInstall";
constexpr const char* kKeyCommand = "Command";
constexpr const char* kKeyMessage = "Message";

// The shared components' installers.
constexpr const char* kSectionPreInstallScc = "PreInstallSCC";
constexpr const char* kKeyCommandKdb = "Command_KDB";
constexpr const char* kKeyMessageKdb = "Message_KDB";
constexpr const char* kKeyCommandEksm = "Command_EKSM";
constexpr const char* kKeyMessageEksm = "Message_EKSM";

// --- setupres.ini -------------------------------------------------------------------------
// A section per language id; a message missing from the run's language is read from the
// fallback language, and the unattended and single-language runs use it.
constexpr const char* kFallbackLanguage = "1033";
// A catalogue text that reads so counts as missing (any case).
constexpr const char* kMissingText = "NULL";

constexpr const char* kSectionLanguage = "LANGUAGE";
constexpr const char* kKeyLanguageNumber = "LANGUAGENUMBER";
// In a language section: LANGUAGE0, LANGUAGE1, ... each "<name> <language id>".
constexpr const char* kKeyLanguageEntry = "LANGUAGE";
constexpr const char* kKeyTitle = "TITLE";
constexpr const char* kKeyDescription = "DESCRIPTION";
constexpr const char* kKeyOk = "OK";
constexpr const char* kKeyCancel = "Cancel";
constexpr const char* kKeySapSelectSql = "SAPSELECTSQL";
constexpr const char* kKeySapSelectOracle = "SAPSELECTORACLE";

// Messages, each a key of a language section named by its number.
constexpr int kMsgFailureReport = 9;
constexpr int kMsgInstallFailure = 10;  // read from the run's language only
constexpr int kMsgSetupTitle = 9011;
constexpr int kMsgInstallerNotStarted = 9013;
constexpr int kMsgAnotherSetupRunning = 9014;  // read from the run's language only
constexpr int kMsgRestartBeforeInstall = 9063;
constexpr int kMsgRestartReport = 9069;
constexpr int kMsgRestartAfterInstall = 9073;
constexpr int kMsgPlatformRefused = 9079;
constexpr int kMsgServicePackRefused = 9086;

// --- setup.icf ----------------------------------------------------------------------------
constexpr const char* kSectionInstall = "Install";
constexpr const char* kKeyLanguageId = "LanguageID";
constexpr const char* kSectionBase = "Base";
constexpr const char* kKeyProductPath = "ProductPath";
// The shared components' answers. The section's header line is also the marker that asks
// for the shared components, found anywhere in a line as the file is copied.
constexpr const char* kSectionScc = "SCC";
constexpr const char* kSccMarker = "[SCC]";
constexpr const char* kKeyLocalKdb = "LocalKDB";
constexpr const char* kKeyLocaleKsm = "LocaleKSM";
constexpr const char* kKeyKdbHost = "KDBHost";
constexpr const char* kKeyKdbUser = "KDBUser";
constexpr const char* kKeyKdbPassword = "KDBPassword";
constexpr const char* kKeyKdbId = "KDBID";
constexpr const char* kKeyEksmPass = "eKSMPass";

// --- HOST.INI -----------------------------------------------------------------------------
constexpr const char* kSectionHostServer = "HostServer";
constexpr const char* kKeyHostName = "Name";

// --- Platform tokens of SystemVersion -------------------------------------------------------
// Each is found anywhere in the value, case-sensitively: "VISTAAMD64" also lists VISTA and
// AMD64. A token that admits the NT family lets NT systems past the family check; the
// Vista tokens are asked for on top of one of those.
constexpr const char* kPlatformWinnt = "Winnt";
constexpr const char* kPlatformWinXP64 = "WinXP64";
constexpr const char* kPlatformAmd64 = "AMD64";
constexpr const char* kPlatformVista = "VISTA";
constexpr const char* kPlatformVistaAmd64 = "VISTAAMD64";
constexpr const char* kPlatformWin9x = "Win9x/ME";

struct PlatformToken {
  const char* token;
  bool admitsNtFamily;
};
inline constexpr PlatformToken kPlatformTokens[] = {
    {kPlatformWinnt, true},  {kPlatformWinXP64, true},     {kPlatformAmd64, true},
    {kPlatformVista, false}, {kPlatformVistaAmd64, false}, {kPlatformWin9x, false},
};

// --- The whole vocabulary, for the guide's test ---------------------------------------------
// A section (key null), a key, or a key whose name ends in a number (numbered). The section
// of a language file's keys is a language id: null.
struct MediumName {
  const char* file;
  const char* section;
  const char* key;
  bool numbered = false;
};
inline constexpr MediumName kMediumNames[] = {
    {kSetupInfName, kSectionSetup, kKeyMsiPkg},
    {kSetupInfName, kSectionSetup, kKeyMinorPkg},
    {kSetupInfName, kSectionSetup, kKeyCmdLine},
    {kSetupInfName, kSectionSetup, kKeyMultiLanguage},
    {kSetupInfName, kSectionSetup, kKeyProductName},
    {kSetupInfName, kSectionSetup, kKeyProductDescriptor},
    {kSetupInfName, kSectionSetup, kKeyLogFile},
    {kSetupInfName, kSectionSetup, kKeySystemVersion},
    {kSetupInfName, kSectionSetup, kKeyBitmap},
    {kSetupInfName, kSectionSetup, kKeySetBmpTitle},
    {kSetupInfName, kSectionUpgrade, kKeyBlockReg, true},
    {kSetupInfName, kSectionUpgrade, kKeyBlockSubtype, true},
    {kSetupInfName, kSectionUpgrade, kKeyBlockVer, true},
    {kSetupInfName, kSectionUpgrade, kKeyBlockMsgId, true},
    {kSetupInfName, kSectionUpgrade, kKeyGuiDll},
    {kSetupInfName, kSectionSap, kKeySql},
    {kSetupInfName, kSectionSap, kKeyOracle},
    {kSetupInfName, kSectionComponents, kKeyMsiSetup},
    {kSetupInfName, kSectionComponents, kKeyMsmSetup},
    {kSetupInfName, kSectionProductInfo, kKeySetupResDll},
    {kSetupInfName, kSectionPreInstall, kKeyCommand, true},
    {kSetupInfName, kSectionPreInstall, kKeyMessage, true},
    {kSetupInfName, kSectionPostInstall, kKeyCommand, true},
    {kSetupInfName, kSectionPostInstall, kKeyMessage, true},
    {kSetupInfName, kSectionPreInstallScc, kKeyCommandKdb},
    {kSetupInfName, kSectionPreInstallScc, kKeyMessageKdb},
    {kSetupInfName, kSectionPreInstallScc, kKeyCommandEksm},
    {kSetupInfName, kSectionPreInstallScc, kKeyMessageEksm},
    {kSetupResName, kSectionLanguage, kKeyLanguageNumber},
    {kSetupResName, nullptr, kKeyLanguageEntry, true},
    {kSetupResName, nullptr, kKeyTitle},
    {kSetupResName, nullptr, kKeyDescription},
    {kSetupResName, nullptr, kKeyOk},
    {kSetupResName, nullptr, kKeyCancel},
    {kSetupResName, nullptr, kKeySapSelectSql},
    {kSetupResName, nullptr, kKeySapSelectOracle},
    {kSetupIcfName, kSectionInstall, kKeyLanguageId},
    {kSetupIcfName, kSectionBase, kKeyProductPath},
    {kSetupIcfName, kSectionScc, kKeyLocalKdb},
    {kSetupIcfName, kSectionScc, kKeyLocaleKsm},
    {kSetupIcfName, kSectionScc, kKeyKdbHost},
    {kSetupIcfName, kSectionScc, kKeyKdbUser},
    {kSetupIcfName, kSectionScc, kKeyKdbPassword},
    {kSetupIcfName, kSectionScc, kKeyKdbId},
    {kSetupIcfName, kSectionScc, kKeyEksmPass},
    {kHostIniName, kSectionHostServer, kKeyHostName},
};
inline constexpr int kMessageNumbers[] = {
    kMsgFailureReport,       kMsgInstallFailure,       kMsgSetupTitle,    kMsgInstallerNotStarted,
    kMsgAnotherSetupRunning, kMsgRestartBeforeInstall, kMsgRestartReport, kMsgRestartAfterInstall,
    kMsgPlatformRefused,     kMsgServicePackRefused,
};

}  // namespace app
