<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="general.appTitle">
        <source>Varcel</source>
        <translation>Varcel</translation>
    </message>
    <message id="general.reset">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="general.retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="general.toggle.enabled">
        <source>Enabled</source>
        <translation>Enabled</translation>
    </message>
    <message id="general.toggle.disabled">
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
    <message id="general.state.disable">
        <source>Disable</source>
        <translation>Disable</translation>
    </message>
    <message id="general.sort">
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message id="general.sortBy">
        <source>Sort By</source>
        <translation>Sort By</translation>
    </message>
    <message id="general.addToClipboard">
        <source>Add to Clipboard</source>
        <translation>Add to Clipboard</translation>
    </message>
    <message id="general.notSet">
        <source>Not Set</source>
        <translation>Not Set</translation>
    </message>
    <message id="general.agree">
        <source>Agree</source>
        <translation>Agree</translation>
    </message>
    <message id="general.decline">
        <source>Decline</source>
        <translation>Decline</translation>
    </message>
    <message id="general.unknown">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="general.hidden">
        <source>Hidden</source>
        <translation>Hidden</translation>
    </message>
    <message id="general.timeout">
        <source>Timeout</source>
        <translation>Timeout</translation>
    </message>
    <message id="general.clipboardExportSuccessMsg">
        <source>Added to Clipboard</source>
        <translation>Added to Clipboard</translation>
    </message>
    <message id="general.showMore">
        <source>Show More</source>
        <translation>Show More</translation>
    </message>
    <message id="general.showLess">
        <source>Show Less</source>
        <translation>Show Less</translation>
    </message>
    <message id="general.openAppSettings">
        <source>Open App Settings</source>
        <translation>Open App Settings</translation>
    </message>
    <message id="general.grantPermission">
        <source>Grant Permission</source>
        <translation>Grant Permission</translation>
    </message>
    <message id="intro.termsAndPolicyCaution">
        <source>By Continuing You Agree With &lt;a href=&quot;terms&quot;&gt;%1&lt;/a&gt;</source>
        <translation>By Continuing You Agree With &lt;a href=&quot;terms&quot;&gt;%1&lt;/a&gt;</translation>
    </message>
    <message id="intro.notStored">
        <source>The setting could not be saved. Check the free disk space and press Start again.</source>
        <translation>The setting could not be saved. Check the free disk space and press Start again.</translation>
    </message>
    <message id="intro.start">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="home.pageTitle">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="home.emptyProfilesMsg">
        <source>Begin by adding a subscription profile</source>
        <translation>Begin by adding a subscription profile</translation>
    </message>
    <message id="home.noActiveProfileMsg">
        <source>Select an active profile to connect</source>
        <translation>Select an active profile to connect</translation>
    </message>
    <message id="stats.traffic">
        <source>Traffic</source>
        <translation>Traffic</translation>
    </message>
    <message id="stats.trafficLive">
        <source>Live Traffic</source>
        <translation>Live Traffic</translation>
    </message>
    <message id="stats.trafficTotal">
        <source>Total Traffic</source>
        <translation>Total Traffic</translation>
    </message>
    <message id="stats.uplink">
        <source>Uplink</source>
        <translation>Uplink</translation>
    </message>
    <message id="stats.downlink">
        <source>Downlink</source>
        <translation>Downlink</translation>
    </message>
    <message id="stats.connection">
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message id="stats.speed">
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message id="stats.totalTransferred">
        <source>Total Transferred</source>
        <translation>Total Transferred</translation>
    </message>
    <message id="profile.overviewPageTitle">
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message id="profile.detailsPageTitle">
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message id="profile.activeProfileNameSemanticLabel">
        <source>Active Profile Name: &quot;%1&quot;.</source>
        <translation>Active Profile Name: &quot;%1&quot;.</translation>
    </message>
    <message id="profile.activeProfileBtnSemanticLabel">
        <source>Show All Profiles</source>
        <translation>Show All Profiles</translation>
    </message>
    <message id="profile.nonActiveProfileBtnSemanticLabel">
        <source>Select &quot;%1&quot; as Active Profile</source>
        <translation>Select &quot;%1&quot; as Active Profile</translation>
    </message>
    <message id="profile.subscription.traffic">
        <source>Traffic</source>
        <translation>Traffic</translation>
    </message>
    <message id="profile.subscription.updatedTimeAgo">
        <source>Updated %1</source>
        <translation>Updated %1</translation>
    </message>
    <message id="profile.subscription.remainingDuration" numerus="yes">
        <source>%n Days Remaining</source>
        <translation><numerusform>%n Day Remaining</numerusform><numerusform>%n Days Remaining</numerusform></translation>
    </message>
    <message id="profile.subscription.remainingTrafficSemanticLabel">
        <source>%1 of %2 Traffic Consumed</source>
        <translation>%1 of %2 Traffic Consumed</translation>
    </message>
    <message id="profile.subscription.expired">
        <source>Expired</source>
        <translation>Expired</translation>
    </message>
    <message id="profile.subscription.noTraffic">
        <source>Out of Quota</source>
        <translation>Out of Quota</translation>
    </message>
    <message id="profile.subscription.upload">
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message id="profile.subscription.download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="profile.subscription.total">
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message id="profile.subscription.expireDate">
        <source>Expire Date</source>
        <translation>Expire Date</translation>
    </message>
    <message id="profile.sortBy.lastUpdate">
        <source>Recently Updated</source>
        <translation>Recently Updated</translation>
    </message>
    <message id="profile.sortBy.name">
        <source>Alphabetically</source>
        <translation>Alphabetically</translation>
    </message>
    <message id="profile.add.buttonText">
        <source>Add Profile</source>
        <translation>Add Profile</translation>
    </message>
    <message id="profile.add.shortBtnTxt">
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message id="profile.add.fromClipboard">
        <source>Add From Clipboard</source>
        <translation>Add From Clipboard</translation>
    </message>
    <message id="profile.add.scanQr">
        <source>Scan QR Code</source>
        <translation>Scan QR Code</translation>
    </message>
    <message id="profile.add.qrScanner.permissionDeniedError">
        <source>Permission Denied</source>
        <translation>Permission Denied</translation>
    </message>
    <message id="profile.add.qrScanner.unexpectedError">
        <source>Something Went Wrong</source>
        <translation>Something Went Wrong</translation>
    </message>
    <message id="profile.add.qrScanner.torchSemanticLabel">
        <source>Torch</source>
        <translation>Torch</translation>
    </message>
    <message id="profile.add.qrScanner.facingSemanticLabel">
        <source>Switch Camera</source>
        <translation>Switch Camera</translation>
    </message>
    <message id="profile.add.qrScanner.permissionRequest">
        <source>Grant Camera Permission to Scan QR Codes</source>
        <translation>Grant Camera Permission to Scan QR Codes</translation>
    </message>
    <message id="profile.add.manually">
        <source>Add Manually</source>
        <translation>Add Manually</translation>
    </message>
    <message id="profile.add.addingProfileMsg">
        <source>Adding Profile</source>
        <translation>Adding Profile</translation>
    </message>
    <message id="profile.add.failureMsg">
        <source>Failed to Add Profile</source>
        <translation>Failed to Add Profile</translation>
    </message>
    <message id="profile.update.buttonTxt">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="profile.update.tooltip">
        <source>Update Profile</source>
        <translation>Update Profile</translation>
    </message>
    <message id="profile.update.updateSubscriptions">
        <source>Update Subscriptions</source>
        <translation>Update Subscriptions</translation>
    </message>
    <message id="profile.update.failureMsg">
        <source>Failed to Update Profile</source>
        <translation>Failed to Update Profile</translation>
    </message>
    <message id="profile.update.successMsg">
        <source>Profile Updated Successfully</source>
        <translation>Profile Updated Successfully</translation>
    </message>
    <message id="profile.update.namedFailureMsg">
        <source>Failed to Update &quot;%1&quot;</source>
        <translation>Failed to Update &quot;%1&quot;</translation>
    </message>
    <message id="profile.update.namedSuccessMsg">
        <source>&quot;%1&quot; Updated Successfully</source>
        <translation>&quot;%1&quot; Updated Successfully</translation>
    </message>
    <message id="profile.share.buttonText">
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message id="profile.share.exportToClipboardSuccess">
        <source>Added to Clipboard</source>
        <translation>Added to Clipboard</translation>
    </message>
    <message id="profile.share.exportSubLinkToClipboard">
        <source>Export Link to Clipboard</source>
        <translation>Export Link to Clipboard</translation>
    </message>
    <message id="profile.share.subLinkQrCode">
        <source>Link QR Code</source>
        <translation>Link QR Code</translation>
    </message>
    <message id="profile.share.exportConfigToClipboard">
        <source>Export Configuration to Clipboard</source>
        <translation>Export Configuration to Clipboard</translation>
    </message>
    <message id="profile.share.exportConfigToClipboardSuccess">
        <source>Configuration Copied to Clipboard</source>
        <translation>Configuration Copied to Clipboard</translation>
    </message>
    <message id="profile.edit.buttonTxt">
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message id="profile.edit.selectActiveTxt">
        <source>Select as Active Profile</source>
        <translation>Select as Active Profile</translation>
    </message>
    <message id="profile.delete.buttonTxt">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="profile.delete.confirmationMsg">
        <source>Delete Profile Permanently?</source>
        <translation>Delete Profile Permanently?</translation>
    </message>
    <message id="profile.delete.successMsg">
        <source>Profile Deleted Successfully</source>
        <translation>Profile Deleted Successfully</translation>
    </message>
    <message id="profile.save.buttonText">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="profile.save.successMsg">
        <source>Profile Saved Successfully</source>
        <translation>Profile Saved Successfully</translation>
    </message>
    <message id="profile.save.failureMsg">
        <source>Failed to Save Profile</source>
        <translation>Failed to Save Profile</translation>
    </message>
    <message id="profile.detailsForm.nameLabel">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="profile.detailsForm.nameHint">
        <source>Profile Name</source>
        <translation>Profile Name</translation>
    </message>
    <message id="profile.detailsForm.urlLabel">
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message id="profile.detailsForm.urlHint">
        <source>Full Subscription URL</source>
        <translation>Full Subscription URL</translation>
    </message>
    <message id="profile.detailsForm.emptyNameMsg">
        <source>Name Is Required</source>
        <translation>Name Is Required</translation>
    </message>
    <message id="profile.detailsForm.invalidUrlMsg">
        <source>Invalid URL</source>
        <translation>Invalid URL</translation>
    </message>
    <message id="profile.detailsForm.lastUpdate">
        <source>Last Update</source>
        <translation>Last Update</translation>
    </message>
    <message id="profile.detailsForm.updateInterval">
        <source>Auto Update</source>
        <translation>Auto Update</translation>
    </message>
    <message id="profile.detailsForm.updateIntervalDialogTitle">
        <source>Auto Update Interval (in Hours)</source>
        <translation>Auto Update Interval (in Hours)</translation>
    </message>
    <message id="proxies.pageTitle">
        <source>Proxies</source>
        <translation>Proxies</translation>
    </message>
    <message id="proxies.emptyProxiesMsg">
        <source>No Proxies Available</source>
        <translation>No Proxies Available</translation>
    </message>
    <message id="proxies.delayTestTooltip">
        <source>Test Delay</source>
        <translation>Test Delay</translation>
    </message>
    <message id="proxies.sortTooltip">
        <source>Sort Proxies</source>
        <translation>Sort Proxies</translation>
    </message>
    <message id="proxies.checkIp">
        <source>Check IP</source>
        <translation>Check IP</translation>
    </message>
    <message id="proxies.unknownIp">
        <source>Unknown IP</source>
        <translation>Unknown IP</translation>
    </message>
    <message id="proxies.sortOptions.unsorted">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="proxies.sortOptions.name">
        <source>Alphabetically</source>
        <translation>Alphabetically</translation>
    </message>
    <message id="proxies.sortOptions.delay">
        <source>By Delay</source>
        <translation>By Delay</translation>
    </message>
    <message id="proxies.activeProxySemanticLabel">
        <source>Active Proxy</source>
        <translation>Active Proxy</translation>
    </message>
    <message id="proxies.delaySemantics.result">
        <source>Delay: %1ms</source>
        <translation>Delay: %1ms</translation>
    </message>
    <message id="proxies.delaySemantics.timeout">
        <source>Delay Test Timeout</source>
        <translation>Delay Test Timeout</translation>
    </message>
    <message id="proxies.delaySemantics.testing">
        <source>Delay: Testing...</source>
        <translation>Delay: Testing...</translation>
    </message>
    <message id="proxies.ipInfoSemantics.address">
        <source>IP Address</source>
        <translation>IP Address</translation>
    </message>
    <message id="proxies.ipInfoSemantics.country">
        <source>Country</source>
        <translation>Country</translation>
    </message>
    <message id="logs.pageTitle">
        <source>Logs</source>
        <translation>Logs</translation>
    </message>
    <message id="logs.filterHint">
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message id="logs.allLevelsFilter">
        <source>All Levels</source>
        <translation>All Levels</translation>
    </message>
    <message id="logs.shareCoreLogs">
        <source>Share Core Logs</source>
        <translation>Share Core Logs</translation>
    </message>
    <message id="logs.shareAppLogs">
        <source>Share App Logs</source>
        <translation>Share App Logs</translation>
    </message>
    <message id="logs.pauseTooltip">
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message id="logs.resumeTooltip">
        <source>Resume</source>
        <translation>Resume</translation>
    </message>
    <message id="logs.clearTooltip">
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message id="settings.pageTitle">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="settings.requiresRestartMsg">
        <source>For this to take effect restart the app</source>
        <translation>For this to take effect restart the app</translation>
    </message>
    <message id="settings.experimental">
        <source>Experimental</source>
        <translation>Experimental</translation>
    </message>
    <message id="settings.experimentalMsg">
        <source>Experimental features are not fully tested and may cause problems</source>
        <translation>Experimental features are not fully tested and may cause problems</translation>
    </message>
    <message id="settings.exportOptions">
        <source>Export Options to Clipboard</source>
        <translation>Export Options to Clipboard</translation>
    </message>
    <message id="settings.exportAllOptions">
        <source>Export All Options to Clipboard</source>
        <translation>Export All Options to Clipboard</translation>
    </message>
    <message id="settings.importOptions">
        <source>Import Options from Clipboard</source>
        <translation>Import Options from Clipboard</translation>
    </message>
    <message id="settings.importOptionsMsg">
        <source>This will rewrite all config options with provided values. Are you sure?</source>
        <translation>This will rewrite all config options with provided values. Are you sure?</translation>
    </message>
    <message id="settings.general.sectionTitle">
        <source>General</source>
        <translation>General</translation>
    </message>
    <message id="settings.general.locale">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="settings.general.region">
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message id="settings.general.regionMsg">
        <source>Helps set default options to bypass local addresses</source>
        <translation>Helps set default options to bypass local addresses</translation>
    </message>
    <message id="settings.general.regions.ir">
        <source>Iran (ir)</source>
        <translation>Iran (ir)</translation>
    </message>
    <message id="settings.general.regions.cn">
        <source>China (cn)</source>
        <translation>China (cn)</translation>
    </message>
    <message id="settings.general.regions.ru">
        <source>Russia (ru)</source>
        <translation>Russia (ru)</translation>
    </message>
    <message id="settings.general.regions.af">
        <source>Afghanistan (af)</source>
        <translation>Afghanistan (af)</translation>
    </message>
    <message id="settings.general.regions.other">
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message id="settings.general.themeMode">
        <source>Theme Mode</source>
        <translation>Theme Mode</translation>
    </message>
    <message id="settings.general.themeModes.system">
        <source>Follow System Theme</source>
        <translation>Follow System Theme</translation>
    </message>
    <message id="settings.general.themeModes.dark">
        <source>Dark Mode</source>
        <translation>Dark Mode</translation>
    </message>
    <message id="settings.general.themeModes.light">
        <source>Light Mode</source>
        <translation>Light Mode</translation>
    </message>
    <message id="settings.general.themeModes.black">
        <source>Black Mode</source>
        <translation>Black Mode</translation>
    </message>
    <message id="settings.general.enableAnalytics">
        <source>Enable Analytics</source>
        <translation>Enable Analytics</translation>
    </message>
    <message id="settings.general.enableAnalyticsMsg">
        <source>Allow collecting analytics and sending crash reports to improve the app</source>
        <translation>Allow collecting analytics and sending crash reports to improve the app</translation>
    </message>
    <message id="settings.general.autoStart">
        <source>Start At Login</source>
        <translation>Start At Login</translation>
    </message>
    <message id="settings.general.silentStart">
        <source>Silent Start</source>
        <translation>Silent Start</translation>
    </message>
    <message id="settings.general.openWorkingDir">
        <source>Open Working Directory</source>
        <translation>Open Working Directory</translation>
    </message>
    <message id="settings.general.ignoreBatteryOptimizations">
        <source>Disable Battery Optimization</source>
        <translation>Disable Battery Optimization</translation>
    </message>
    <message id="settings.general.ignoreBatteryOptimizationsMsg">
        <source>Remove restrictions for optimal VPN performance</source>
        <translation>Remove restrictions for optimal VPN performance</translation>
    </message>
    <message id="settings.general.dynamicNotification">
        <source>Display Speed in Notification</source>
        <translation>Display Speed in Notification</translation>
    </message>
    <message id="settings.general.hapticFeedback">
        <source>Haptic Feedback</source>
        <translation>Haptic Feedback</translation>
    </message>
    <message id="settings.general.autoIpCheck">
        <source>Automatically Check Connection IP</source>
        <translation>Automatically Check Connection IP</translation>
    </message>
    <message id="settings.advanced.sectionTitle">
        <source>Advanced</source>
        <translation>Advanced</translation>
    </message>
    <message id="settings.advanced.debugMode">
        <source>Debug Mode</source>
        <translation>Debug Mode</translation>
    </message>
    <message id="settings.advanced.debugModeMsg">
        <source>Restart the app to apply this change</source>
        <translation>Restart the app to apply this change</translation>
    </message>
    <message id="settings.advanced.memoryLimit">
        <source>Memory Limit</source>
        <translation>Memory Limit</translation>
    </message>
    <message id="settings.advanced.memoryLimitMsg">
        <source>Enable if you face out-of-memory errors or frequent app crashes</source>
        <translation>Enable if you face out-of-memory errors or frequent app crashes</translation>
    </message>
    <message id="settings.advanced.resetTunnel">
        <source>Reset VPN Profile</source>
        <translation>Reset VPN Profile</translation>
    </message>
    <message id="settings.network.perAppProxyPageTitle">
        <source>Per-App Proxy</source>
        <translation>Per-App Proxy</translation>
    </message>
    <message id="settings.network.perAppProxyModes.off">
        <source>All</source>
        <translation>All</translation>
    </message>
    <message id="settings.network.perAppProxyModes.offMsg">
        <source>Proxy all apps</source>
        <translation>Proxy all apps</translation>
    </message>
    <message id="settings.network.perAppProxyModes.include">
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message id="settings.network.perAppProxyModes.includeMsg">
        <source>Proxy only the selected apps</source>
        <translation>Proxy only the selected apps</translation>
    </message>
    <message id="settings.network.perAppProxyModes.exclude">
        <source>Bypass</source>
        <translation>Bypass</translation>
    </message>
    <message id="settings.network.perAppProxyModes.excludeMsg">
        <source>Do not proxy the selected apps</source>
        <translation>Do not proxy the selected apps</translation>
    </message>
    <message id="settings.network.showSystemApps">
        <source>Show System Apps</source>
        <translation>Show System Apps</translation>
    </message>
    <message id="settings.network.hideSystemApps">
        <source>Hide System Apps</source>
        <translation>Hide System Apps</translation>
    </message>
    <message id="settings.network.clearSelection">
        <source>Clear Selection</source>
        <translation>Clear Selection</translation>
    </message>
    <message id="settings.geoAssets.pageTitle">
        <source>Routing Assets</source>
        <translation>Routing Assets</translation>
    </message>
    <message id="settings.geoAssets.geoip">
        <source>GeoIP</source>
        <translation>GeoIP</translation>
    </message>
    <message id="settings.geoAssets.geosite">
        <source>GeoSite</source>
        <translation>GeoSite</translation>
    </message>
    <message id="settings.geoAssets.version">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="settings.geoAssets.fileMissing">
        <source>File Missing</source>
        <translation>File Missing</translation>
    </message>
    <message id="settings.geoAssets.update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="settings.geoAssets.download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="settings.geoAssets.failureMsg">
        <source>Failed to Update Asset</source>
        <translation>Failed to Update Asset</translation>
    </message>
    <message id="settings.geoAssets.successMsg">
        <source>Asset Updated Successfully</source>
        <translation>Asset Updated Successfully</translation>
    </message>
    <message id="settings.geoAssets.addRecommended">
        <source>Add Recommended Assets</source>
        <translation>Add Recommended Assets</translation>
    </message>
    <message id="settings.geoAssets.missingGeoAssetsMsg">
        <source>Selected Routing Assets' files are missing. Either download them or choose existing ones</source>
        <translation>Selected Routing Assets' files are missing. Either download them or choose existing ones</translation>
    </message>
    <message id="about.pageTitle">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="about.version">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="about.sourceCode">
        <source>Source Code</source>
        <translation>Source Code</translation>
    </message>
    <message id="about.telegramChannel">
        <source>Telegram Channel</source>
        <translation>Telegram Channel</translation>
    </message>
    <message id="about.checkForUpdate">
        <source>Check For Update</source>
        <translation>Check For Update</translation>
    </message>
    <message id="about.privacyPolicy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="about.termsAndConditions">
        <source>Terms and Conditions</source>
        <translation>Terms and Conditions</translation>
    </message>
    <message id="appUpdate.notAvailableMsg">
        <source>Already Using The Latest Version</source>
        <translation>Already Using The Latest Version</translation>
    </message>
    <message id="appUpdate.dialogTitle">
        <source>Update Available</source>
        <translation>Update Available</translation>
    </message>
    <message id="appUpdate.updateMsg">
        <source>A new version of %1 is available. Would you like to update now?</source>
        <translation>A new version of %1 is available. Would you like to update now?</translation>
    </message>
    <message id="appUpdate.currentVersionLbl">
        <source>Current Version</source>
        <translation>Current Version</translation>
    </message>
    <message id="appUpdate.newVersionLbl">
        <source>New Version</source>
        <translation>New Version</translation>
    </message>
    <message id="appUpdate.updateNowBtnTxt">
        <source>Update Now</source>
        <translation>Update Now</translation>
    </message>
    <message id="appUpdate.laterBtnTxt">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="appUpdate.ignoreBtnTxt">
        <source>Ignore This Version</source>
        <translation>Ignore This Version</translation>
    </message>
    <message id="tray.dashboard">
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
    <message id="tray.quit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="tray.open">
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message id="tray.status.connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="tray.status.connecting">
        <source>Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message id="tray.status.disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="tray.status.disconnecting">
        <source>Disconnecting</source>
        <translation>Disconnecting</translation>
    </message>
    <message id="failure.unexpected">
        <source>Unexpected Error</source>
        <translation>Unexpected Error</translation>
    </message>
    <message id="failure.clash.unexpected">
        <source>Unexpected Error</source>
        <translation>Unexpected Error</translation>
    </message>
    <message id="failure.clash.core">
        <source>Clash Error %1</source>
        <translation>Clash Error %1</translation>
    </message>
    <message id="failure.singbox.unexpected">
        <source>Unexpected Service Error</source>
        <translation>Unexpected Service Error</translation>
    </message>
    <message id="failure.singbox.serviceNotRunning">
        <source>Service is Not Running</source>
        <translation>Service is Not Running</translation>
    </message>
    <message id="failure.singbox.missingPrivilege">
        <source>Missing Privilege</source>
        <translation>Missing Privilege</translation>
    </message>
    <message id="failure.singbox.missingPrivilegeMsg">
        <source>VPN Mode Requires Administrator Privileges. Either relaunch the app as administrator or change service mode.</source>
        <translation>VPN Mode Requires Administrator Privileges. Either relaunch the app as administrator or change service mode.</translation>
    </message>
    <message id="failure.singbox.missingGeoAssets">
        <source>Missing Geo Assets</source>
        <translation>Missing Geo Assets</translation>
    </message>
    <message id="failure.singbox.missingGeoAssetsMsg">
        <source>Geo Assets Are Missing. consider changing active asset or download selected one in the settings.</source>
        <translation>Geo Assets Are Missing. consider changing active asset or download selected one in the settings.</translation>
    </message>
    <message id="failure.singbox.invalidConfigOptions">
        <source>Invalid Configuration Options</source>
        <translation>Invalid Configuration Options</translation>
    </message>
    <message id="failure.singbox.invalidConfig">
        <source>Invalid Configuration</source>
        <translation>Invalid Configuration</translation>
    </message>
    <message id="failure.singbox.create">
        <source>Service Creation Error</source>
        <translation>Service Creation Error</translation>
    </message>
    <message id="failure.singbox.start">
        <source>Service Startup Error</source>
        <translation>Service Startup Error</translation>
    </message>
    <message id="failure.connectivity.unexpected">
        <source>Unexpected Failure</source>
        <translation>Unexpected Failure</translation>
    </message>
    <message id="failure.connectivity.missingVpnPermission">
        <source>Missing VPN Permission</source>
        <translation>Missing VPN Permission</translation>
    </message>
    <message id="failure.connectivity.missingNotificationPermission">
        <source>Missing Notification Permission</source>
        <translation>Missing Notification Permission</translation>
    </message>
    <message id="failure.connectivity.core">
        <source>Core Error</source>
        <translation>Core Error</translation>
    </message>
    <message id="failure.profiles.unexpected">
        <source>Unexpected Error</source>
        <translation>Unexpected Error</translation>
    </message>
    <message id="failure.profiles.notFound">
        <source>Profile Not Found</source>
        <translation>Profile Not Found</translation>
    </message>
    <message id="failure.profiles.invalidConfig">
        <source>Invalid Configs</source>
        <translation>Invalid Configs</translation>
    </message>
    <message id="failure.profiles.invalidUrl">
        <source>Invalid URL</source>
        <translation>Invalid URL</translation>
    </message>
    <message id="failure.connection.unexpected">
        <source>Unexpected Connection Error</source>
        <translation>Unexpected Connection Error</translation>
    </message>
    <message id="failure.connection.timeout">
        <source>Connection Timeout</source>
        <translation>Connection Timeout</translation>
    </message>
    <message id="failure.connection.badResponse">
        <source>Bad Response</source>
        <translation>Bad Response</translation>
    </message>
    <message id="failure.connection.connectionError">
        <source>Connection Error</source>
        <translation>Connection Error</translation>
    </message>
    <message id="failure.connection.badCertificate">
        <source>Bad Certificate</source>
        <translation>Bad Certificate</translation>
    </message>
    <message id="failure.geoAssets.unexpected">
        <source>Unexpected Error</source>
        <translation>Unexpected Error</translation>
    </message>
    <message id="failure.geoAssets.notUpdate">
        <source>No Update Available</source>
        <translation>No Update Available</translation>
    </message>
    <message id="failure.geoAssets.activeNotFound">
        <source>Active Geo Asset Not Found</source>
        <translation>Active Geo Asset Not Found</translation>
    </message>
    <message id="play.title">
        <source>Varcel (Preview)</source>
        <translation>Varcel (Preview)</translation>
    </message>
    <message id="play.short_description">
        <source>Auto, SSH, VLESS, VMess, Trojan, Reality, Sing-Box, Clash, XRay, Shadowsocks</source>
        <translation>Auto, SSH, VLESS, VMess, Trojan, Reality, Sing-Box, Clash, XRay, Shadowsocks</translation>
    </message>
    <message id="play.full_description">
        <source>Varcel is a secure, easy and efficient tunnelling client. It routes all of your traffic, or the traffic of the applications you choose, to a server of your choice.

Varcel provides no servers of its own: bring a subscription from a provider you trust, or your own server.

Accepted subscription links:
- V2Ray / Xray subscription links and share links
- Clash subscriptions
- sing-box configurations

Features:
- One-tap connect with system proxy or VPN (TUN) mode
- Automatic selection of the fastest server with delay tests
- Routing rules for your region, with GeoIP and GeoSite assets
- Remote and direct DNS with selectable domain strategies
- Multiplexing, TLS fragment, TLS padding and mixed SNI case to work around interference
- WARP integration
- Live traffic statistics and logs
- Light and dark themes, in English and Chinese

Supported protocols:
- VLESS, VMess, Trojan, Shadowsocks, Reality
- Hysteria, Hysteria2, TUIC, WireGuard, SSH
- HTTP and SOCKS

Open source: the source code is published at https://github.com/varcel-app/varcel and anyone can review or build it. Its core builds on sing-box.

Permissions:
- VPN: used only to route the traffic of your device through the tunnel you start
- Notifications: used to show the connection status and speed
- Camera: used only to scan QR codes of subscription links

Privacy: analytics and crash reports are sent only with your consent, which Varcel asks for at first use, and you can change your choice at any time in the settings.</source>
        <translation>Varcel is a secure, easy and efficient tunnelling client. It routes all of your traffic, or the traffic of the applications you choose, to a server of your choice.

Varcel provides no servers of its own: bring a subscription from a provider you trust, or your own server.

Accepted subscription links:
- V2Ray / Xray subscription links and share links
- Clash subscriptions
- sing-box configurations

Features:
- One-tap connect with system proxy or VPN (TUN) mode
- Automatic selection of the fastest server with delay tests
- Routing rules for your region, with GeoIP and GeoSite assets
- Remote and direct DNS with selectable domain strategies
- Multiplexing, TLS fragment, TLS padding and mixed SNI case to work around interference
- WARP integration
- Live traffic statistics and logs
- Light and dark themes, in English and Chinese

Supported protocols:
- VLESS, VMess, Trojan, Shadowsocks, Reality
- Hysteria, Hysteria2, TUIC, WireGuard, SSH
- HTTP and SOCKS

Open source: the source code is published at https://github.com/varcel-app/varcel and anyone can review or build it. Its core builds on sing-box.

Permissions:
- VPN: used only to route the traffic of your device through the tunnel you start
- Notifications: used to show the connection status and speed
- Camera: used only to scan QR codes of subscription links

Privacy: analytics and crash reports are sent only with your consent, which Varcel asks for at first use, and you can change your choice at any time in the settings.</translation>
    </message>
    <message id="connection.tapToConnect">
        <source>Tap To Connect</source>
        <translation>Tap To Connect</translation>
    </message>
    <message id="connection.connecting">
        <source>Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message id="connection.disconnecting">
        <source>Disconnecting</source>
        <translation>Disconnecting</translation>
    </message>
    <message id="connection.connected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="connection.reconnect">
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message id="connection.connectAnyWay">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="connection.experimentalNotice">
        <source>Tun Mode</source>
        <translation>Tun Mode</translation>
    </message>
    <message id="connection.experimentalNoticeMsg">
        <source>Enable Tun Mode
</source>
        <translation>Enable Tun Mode
</translation>
    </message>
    <message id="connection.disableExperimentalNotice">
        <source>Don't Show Again</source>
        <translation>Don't Show Again</translation>
    </message>
    <message id="connection.reconnectMsg">
        <source>Reconnect for Changes to Take Effect</source>
        <translation>Reconnect for Changes to Take Effect</translation>
    </message>
    <message id="config.resetBtn">
        <source>Reset Options</source>
        <translation>Reset Options</translation>
    </message>
    <message id="config.serviceMode">
        <source>Service Mode</source>
        <translation>Service Mode</translation>
    </message>
    <message id="config.quickSettings">
        <source>Quick Settings</source>
        <translation>Quick Settings</translation>
    </message>
    <message id="config.setupWarp">
        <source>Set Up WARP</source>
        <translation>Set Up WARP</translation>
    </message>
    <message id="config.allOptions">
        <source>All Options</source>
        <translation>All Options</translation>
    </message>
    <message id="config.serviceModes.proxy">
        <source>Proxy Service Only</source>
        <translation>Proxy Service Only</translation>
    </message>
    <message id="config.serviceModes.systemProxy">
        <source>Set System Proxy</source>
        <translation>Set System Proxy</translation>
    </message>
    <message id="config.serviceModes.tun">
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message id="config.serviceModes.tunService">
        <source>VPN Service</source>
        <translation>VPN Service</translation>
    </message>
    <message id="config.shortServiceModes.proxy">
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message id="config.shortServiceModes.systemProxy">
        <source>System Proxy</source>
        <translation>System Proxy</translation>
    </message>
    <message id="config.shortServiceModes.tun">
        <source>Tun mode</source>
        <translation>Tun mode</translation>
    </message>
    <message id="config.shortServiceModes.tunService">
        <source>VPN Service</source>
        <translation>VPN Service</translation>
    </message>
    <message id="config.section.route">
        <source>Routing</source>
        <translation>Routing</translation>
    </message>
    <message id="config.section.dns">
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message id="config.section.inbound">
        <source>Inbound</source>
        <translation>Inbound</translation>
    </message>
    <message id="config.section.mux">
        <source>Multiplex</source>
        <translation>Multiplex</translation>
    </message>
    <message id="config.section.outbound">
        <source>Outbound</source>
        <translation>Outbound</translation>
    </message>
    <message id="config.section.tlsTricks">
        <source>TLS Tricks</source>
        <translation>TLS Tricks</translation>
    </message>
    <message id="config.section.warp">
        <source>WARP</source>
        <translation>WARP</translation>
    </message>
    <message id="config.section.misc">
        <source>Miscellaneous</source>
        <translation>Miscellaneous</translation>
    </message>
    <message id="config.warpConsent.title">
        <source>Cloudflare WARP Consent</source>
        <translation>Cloudflare WARP Consent</translation>
    </message>
    <message id="config.warpConsent.description">
        <source>Cloudflare WARP is a Free WireGuard VPN Provider. By enabling this option you are agreeing to the Cloudflare WARP's &lt;a href=&quot;tos&quot;&gt;Terms of Service&lt;/a&gt; and &lt;a href=&quot;privacy&quot;&gt;Privacy Policy&lt;/a&gt;.</source>
        <translation>Cloudflare WARP is a Free WireGuard VPN Provider. By enabling this option you are agreeing to the Cloudflare WARP's &lt;a href=&quot;tos&quot;&gt;Terms of Service&lt;/a&gt; and &lt;a href=&quot;privacy&quot;&gt;Privacy Policy&lt;/a&gt;.</translation>
    </message>
    <message id="config.generateWarpConfig">
        <source>Generate WARP Config</source>
        <translation>Generate WARP Config</translation>
    </message>
    <message id="config.missingWarpConfig">
        <source>Missing WARP Config</source>
        <translation>Missing WARP Config</translation>
    </message>
    <message id="config.warpConfigGenerated">
        <source>WARP Config Generated</source>
        <translation>WARP Config Generated</translation>
    </message>
    <message id="config.pageTitle">
        <source>Config Options</source>
        <translation>Config Options</translation>
    </message>
    <message id="config.logLevel">
        <source>Log Level</source>
        <translation>Log Level</translation>
    </message>
    <message id="config.resolveDestination">
        <source>Resolve Destination</source>
        <translation>Resolve Destination</translation>
    </message>
    <message id="config.ipv6Mode">
        <source>IPv6 Mode</source>
        <translation>IPv6 Mode</translation>
    </message>
    <message id="config.ipv6Modes.disable">
        <source>Disable</source>
        <translation>Disable</translation>
    </message>
    <message id="config.ipv6Modes.enable">
        <source>Enable</source>
        <translation>Enable</translation>
    </message>
    <message id="config.ipv6Modes.prefer">
        <source>Preferred</source>
        <translation>Preferred</translation>
    </message>
    <message id="config.ipv6Modes.only">
        <source>Exclusive</source>
        <translation>Exclusive</translation>
    </message>
    <message id="config.remoteDnsAddress">
        <source>Remote DNS</source>
        <translation>Remote DNS</translation>
    </message>
    <message id="config.remoteDnsDomainStrategy">
        <source>Remote DNS Domain Strategy</source>
        <translation>Remote DNS Domain Strategy</translation>
    </message>
    <message id="config.directDnsAddress">
        <source>Direct DNS</source>
        <translation>Direct DNS</translation>
    </message>
    <message id="config.directDnsDomainStrategy">
        <source>Direct DNS Domain Strategy</source>
        <translation>Direct DNS Domain Strategy</translation>
    </message>
    <message id="config.mixedPort">
        <source>Mixed Port</source>
        <translation>Mixed Port</translation>
    </message>
    <message id="config.tproxyPort">
        <source>Transparent Proxy Port</source>
        <translation>Transparent Proxy Port</translation>
    </message>
    <message id="config.localDnsPort">
        <source>Local DNS Port</source>
        <translation>Local DNS Port</translation>
    </message>
    <message id="config.allowConnectionFromLan">
        <source>Allow Connection From LAN</source>
        <translation>Allow Connection From LAN</translation>
    </message>
    <message id="config.tunImplementation">
        <source>TUN Implementation</source>
        <translation>TUN Implementation</translation>
    </message>
    <message id="config.mtu">
        <source>MTU</source>
        <translation>MTU</translation>
    </message>
    <message id="config.connectionTestUrl">
        <source>Connection Test URL</source>
        <translation>Connection Test URL</translation>
    </message>
    <message id="config.urlTestInterval">
        <source>URL Test Interval</source>
        <translation>URL Test Interval</translation>
    </message>
    <message id="config.enableClashApi">
        <source>Enable Clash API</source>
        <translation>Enable Clash API</translation>
    </message>
    <message id="config.clashApiPort">
        <source>Clash API Port</source>
        <translation>Clash API Port</translation>
    </message>
    <message id="config.enableTun">
        <source>Enable TUN</source>
        <translation>Enable TUN</translation>
    </message>
    <message id="config.setSystemProxy">
        <source>Set System Proxy</source>
        <translation>Set System Proxy</translation>
    </message>
    <message id="config.enableDnsRouting">
        <source>Enable DNS Routing</source>
        <translation>Enable DNS Routing</translation>
    </message>
    <message id="config.enableFakeDns">
        <source>Enable Fake DNS</source>
        <translation>Enable Fake DNS</translation>
    </message>
    <message id="config.bypassLan">
        <source>Bypass LAN</source>
        <translation>Bypass LAN</translation>
    </message>
    <message id="config.strictRoute">
        <source>Strict Route</source>
        <translation>Strict Route</translation>
    </message>
    <message id="config.enableTlsFragment">
        <source>Enable TLS Fragment</source>
        <translation>Enable TLS Fragment</translation>
    </message>
    <message id="config.tlsFragmentSize">
        <source>TLS Fragment Size</source>
        <translation>TLS Fragment Size</translation>
    </message>
    <message id="config.tlsFragmentSleep">
        <source>TLS Fragment Sleep</source>
        <translation>TLS Fragment Sleep</translation>
    </message>
    <message id="config.enableTlsMixedSniCase">
        <source>Enable TLS Mixed SNI Case</source>
        <translation>Enable TLS Mixed SNI Case</translation>
    </message>
    <message id="config.enableTlsPadding">
        <source>Enable TLS Padding</source>
        <translation>Enable TLS Padding</translation>
    </message>
    <message id="config.tlsPaddingSize">
        <source>TLS Padding Size</source>
        <translation>TLS Padding Size</translation>
    </message>
    <message id="config.enableMux">
        <source>Enable Mux</source>
        <translation>Enable Mux</translation>
    </message>
    <message id="config.muxProtocol">
        <source>Mux Protocol</source>
        <translation>Mux Protocol</translation>
    </message>
    <message id="config.muxMaxStreams">
        <source>Mux Max Streams</source>
        <translation>Mux Max Streams</translation>
    </message>
    <message id="config.enableWarp">
        <source>Enable WARP</source>
        <translation>Enable WARP</translation>
    </message>
    <message id="config.warpDetourMode">
        <source>WARP Detour Mode</source>
        <translation>WARP Detour Mode</translation>
    </message>
    <message id="config.warpDetourModes.proxyOverWarp">
        <source>Detour Proxies Through WARP</source>
        <translation>Detour Proxies Through WARP</translation>
    </message>
    <message id="config.warpDetourModes.warpOverProxy">
        <source>Detour WARP Through Proxies</source>
        <translation>Detour WARP Through Proxies</translation>
    </message>
    <message id="config.warpDetourModes.inbound">
        <source>Detour WARP Through Proxies</source>
        <translation>Detour WARP Through Proxies</translation>
    </message>
    <message id="config.warpDetourModes.outbound">
        <source>Detour Proxies Through WARP</source>
        <translation>Detour Proxies Through WARP</translation>
    </message>
    <message id="config.warpLicenseKey">
        <source>WARP License Key</source>
        <translation>WARP License Key</translation>
    </message>
    <message id="config.warpCleanIp">
        <source>WARP Clean IP</source>
        <translation>WARP Clean IP</translation>
    </message>
    <message id="config.warpPort">
        <source>WARP Port</source>
        <translation>WARP Port</translation>
    </message>
    <message id="config.warpNoise">
        <source>WARP Noise Count</source>
        <translation>WARP Noise Count</translation>
    </message>
    <message id="config.warpNoiseDelay">
        <source>WARP Noise Delay</source>
        <translation>WARP Noise Delay</translation>
    </message>
    <message id="orderStatus.unknown">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="orderStatus.processing">
        <source>Processing</source>
        <translation>Processing</translation>
    </message>
    <message id="orderStatus.completed">
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message id="orderStatus.cancelled">
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message id="orderStatus.unpaid">
        <source>Unpaid</source>
        <translation>Unpaid</translation>
    </message>
    <message id="planPackage.monthly">
        <source>Monthly</source>
        <translation>Monthly</translation>
    </message>
    <message id="planPackage.quarterly">
        <source>Quarterly</source>
        <translation>Quarterly</translation>
    </message>
    <message id="planPackage.semiAnnually">
        <source>Semi-Annually</source>
        <translation>Semi-Annually</translation>
    </message>
    <message id="planPackage.twoYears">
        <source>Two Years</source>
        <translation>Two Years</translation>
    </message>
    <message id="planPackage.threeYears">
        <source>Three Years</source>
        <translation>Three Years</translation>
    </message>
    <message id="planPackage.oneTime">
        <source>One Time</source>
        <translation>One Time</translation>
    </message>
    <message id="planPackage.yearPrice">
        <source>Annually</source>
        <translation>Annually</translation>
    </message>
    <message id="planPackage.restPrice">
        <source>Traffic Reset Package</source>
        <translation>Traffic Reset Package</translation>
    </message>
    <message id="mode.global">
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message id="mode.smart">
        <source>Smart</source>
        <translation>Smart</translation>
    </message>
    <message id="v2b.download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="v2b.upload">
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message id="v2b.currentPlan">
        <source>Current Plan</source>
        <translation>Current Plan</translation>
    </message>
    <message id="v2b.expireDate">
        <source>Expire Date</source>
        <translation>Expire Date</translation>
    </message>
    <message id="v2b.confirm">
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message id="v2b.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="v2b.global">
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message id="v2b.smart">
        <source>Smart</source>
        <translation>Smart</translation>
    </message>
    <message id="v2b.tradeNoText">
        <source>Order#</source>
        <translation>Order#</translation>
    </message>
    <message id="v2b.orderDateLocale">
        <source>en_US</source>
        <translation>en_US</translation>
    </message>
    <message id="v2b.orderState">
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message id="v2b.createdAtText">
        <source>Created Date:</source>
        <translation>Created Date:</translation>
    </message>
    <message id="v2b.orderPackageName">
        <source>Product Name:</source>
        <translation>Product Name:</translation>
    </message>
    <message id="v2b.paymentCycle">
        <source>Payment Cycle:</source>
        <translation>Payment Cycle:</translation>
    </message>
    <message id="v2b.packageData">
        <source>Product Data:</source>
        <translation>Product Data:</translation>
    </message>
    <message id="v2b.packagePriceText">
        <source>Product Price:</source>
        <translation>Product Price:</translation>
    </message>
    <message id="v2b.balancePriceText">
        <source>Balance Payment:</source>
        <translation>Balance Payment:</translation>
    </message>
    <message id="v2b.discountAmountText">
        <source>Discounted Amount:</source>
        <translation>Discounted Amount:</translation>
    </message>
    <message id="v2b.totalAmountText">
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message id="v2b.payment">
        <source>Pay Now</source>
        <translation>Pay Now</translation>
    </message>
    <message id="v2b.paymentPageNotOpened">
        <source>The payment page could not be opened</source>
        <translation>The payment page could not be opened</translation>
    </message>
    <message id="v2b.paymentPageAddress">
        <source>No browser could be opened here. Open this address in a browser to pay the order:</source>
        <translation>No browser could be opened here. Open this address in a browser to pay the order:</translation>
    </message>
    <message id="v2b.copyAddress">
        <source>Copy Address</source>
        <translation>Copy Address</translation>
    </message>
    <message id="v2b.cancelSuccesses">
        <source>Order cancel successful</source>
        <translation>Order cancel successful</translation>
    </message>
    <message id="v2b.paymentSuccesses">
        <source>Order payment successful </source>
        <translation>Order payment successful </translation>
    </message>
    <message id="v2b.troubleLoggingIn">
        <source>Trouble logging in? Try</source>
        <translation>Trouble logging in? Try</translation>
    </message>
    <message id="v2b.emergencyConnection">
        <source>Emergency connection</source>
        <translation>Emergency connection</translation>
    </message>
    <message id="v2b.emergencyConnectionContent">
        <source>If you encounter issues during login or registration,
 it might be because the firewall is blocking your access.
 Please enable the emergency route and try again.</source>
        <translation>If you encounter issues during login or registration,
 it might be because the firewall is blocking your access.
 Please enable the emergency route and try again.</translation>
    </message>
    <message id="v2b.agreementTerms">
        <source>Agree and Continue</source>
        <translation>Agree and Continue</translation>
    </message>
    <message id="v2b.chooseNetwork">
        <source>Choose Network</source>
        <translation>Choose Network</translation>
    </message>
    <message id="v2b.notConnected">
        <source>Not Connected</source>
        <translation>Not Connected</translation>
    </message>
    <message id="v2b.prompt">
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message id="v2b.packageStatus">
        <source>Package not ordered</source>
        <translation>Package not ordered</translation>
    </message>
    <message id="v2b.subscriptionAction">
        <source>Please order a package</source>
        <translation>Please order a package</translation>
    </message>
    <message id="v2b.noRecordsAvailable">
        <source>No records available</source>
        <translation>No records available</translation>
    </message>
    <message id="v2b.loginNow">
        <source>Login Now?</source>
        <translation>Login Now?</translation>
    </message>
    <message id="v2b.updateSuccesses">
        <source>Modification Successful</source>
        <translation>Modification Successful</translation>
    </message>
    <message id="v2b.registerSuccesses">
        <source>Register Successful</source>
        <translation>Register Successful</translation>
    </message>
    <message id="v2b.selectPaymentMethod">
        <source>Please select a payment method</source>
        <translation>Please select a payment method</translation>
    </message>
    <message id="v2b.buy">
        <source>Buy</source>
        <translation>Buy</translation>
    </message>
    <message id="v2b.successes">
        <source>Operation successful</source>
        <translation>Operation successful</translation>
    </message>
    <message id="menu.home">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="menu.subscriptionStore">
        <source>Plan</source>
        <translation>Plan</translation>
    </message>
    <message id="menu.newsAndAnnouncements">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="menu.onlineCustomerSupport">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="customerService.chatUnavailable">
        <source>The support chat could not be loaded. Check your connection, then close this window and try again.</source>
        <translation>The support chat could not be loaded. Check your connection, then close this window and try again.</translation>
    </message>
    <message id="startup.waitingForKeyring">
        <source>Waiting for the system keyring. It may be asking for its password.</source>
        <translation>Waiting for the system keyring. It may be asking for its password.</translation>
    </message>
    <message id="startup.waitingForPanel">
        <source>Checking your sign-in with the server…</source>
        <translation>Checking your sign-in with the server…</translation>
    </message>
    <message id="menu.rewardsForReferrals">
        <source>Rewards</source>
        <translation>Rewards</translation>
    </message>
    <message id="menu.personalCenter">
        <source>Mine</source>
        <translation>Mine</translation>
    </message>
    <message id="menu.antiLoss">
        <source>Backup Address</source>
        <translation>Backup Address</translation>
    </message>
    <message id="menu.menu">
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message id="request.userNotLoggedIn">
        <source>User not logged in, please log in first.</source>
        <translation>User not logged in, please log in first.</translation>
    </message>
    <message id="request.serviceException">
        <source>Service exception, please try again later.</source>
        <translation>Service exception, please try again later.</translation>
    </message>
    <message id="request.networkRequestException">
        <source>Network request error, please check your connection.</source>
        <translation>Network request error, please check your connection.</translation>
    </message>
    <message id="request.illegalRequest">
        <source>Invalid request, please retry.</source>
        <translation>Invalid request, please retry.</translation>
    </message>
    <message id="request.systemException">
        <source>System exception, unable to proceed.</source>
        <translation>System exception, unable to proceed.</translation>
    </message>
    <message id="login.welcomeBack">
        <source>Welcome back</source>
        <translation>Welcome back</translation>
    </message>
    <message id="login.startJourney">
        <source>Sign in to start your journey</source>
        <translation>Sign in to start your journey</translation>
    </message>
    <message id="login.emailLabel">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="login.emailPlaceholder">
        <source>Enter your email</source>
        <translation>Enter your email</translation>
    </message>
    <message id="login.passwordLabel">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="login.invalidEmail">
        <source>Please enter a valid email address</source>
        <translation>Please enter a valid email address</translation>
    </message>
    <message id="login.invalidPassword">
        <source>Incorrect username or password</source>
        <translation>Incorrect username or password</translation>
    </message>
    <message id="login.rememberMe">
        <source>Remember me</source>
        <translation>Remember me</translation>
    </message>
    <message id="login.forgotPassword">
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message id="login.loginButtonText">
        <source>Log in</source>
        <translation>Log in</translation>
    </message>
    <message id="login.noAccountQuestion">
        <source>Don't have an account?</source>
        <translation>Don't have an account?</translation>
    </message>
    <message id="login.registerButtonText">
        <source>Sign up</source>
        <translation>Sign up</translation>
    </message>
    <message id="login.loginPromoText">
        <source>Login for faster access VPN and more content</source>
        <translation>Login for faster access VPN and more content</translation>
    </message>
    <message id="register.pageTitle">
        <source>Register for Varcel, Unlock More Content</source>
        <translation>Register for Varcel, Unlock More Content</translation>
    </message>
    <message id="register.reenterPasswordLabel">
        <source>Confirm Password</source>
        <translation>Confirm Password</translation>
    </message>
    <message id="register.reenterPasswordPlaceholder">
        <source>Re-enter Password</source>
        <translation>Re-enter Password</translation>
    </message>
    <message id="register.passwordMismatch">
        <source>Passwords Do Not Match</source>
        <translation>Passwords Do Not Match</translation>
    </message>
    <message id="register.agreementConfirmation">
        <source>I Have Read and Agree to</source>
        <translation>I Have Read and Agree to</translation>
    </message>
    <message id="register.userAgreementRef">
        <source>T&amp;Cs</source>
        <translation>T&amp;Cs</translation>
    </message>
    <message id="register.privacyPolicyRef">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="register.andText">
        <source>and</source>
        <translation>and</translation>
    </message>
    <message id="register.termsPrompt">
        <source>Please Check to Confirm You've Read and Agreed to the Terms</source>
        <translation>Please Check to Confirm You've Read and Agreed to the Terms</translation>
    </message>
    <message id="register.inviteCode">
        <source>Invite Code</source>
        <translation>Invite Code</translation>
    </message>
    <message id="register.inviteCodeOptional">
        <source>Invitation Code (Optional)</source>
        <translation>Invitation Code (Optional)</translation>
    </message>
    <message id="forgot.sendSuccess">
        <source>Sent Successfully</source>
        <translation>Sent Successfully</translation>
    </message>
    <message id="forgot.changePassword">
        <source>Change Password</source>
        <translation>Change Password</translation>
    </message>
    <message id="forgot.forgotPasswordTitle">
        <source>Forgot Password</source>
        <translation>Forgot Password</translation>
    </message>
    <message id="forgot.resetPassword">
        <source>Reset Password</source>
        <translation>Reset Password</translation>
    </message>
    <message id="forgot.v2bValidatorPasswordLength">
        <source>Please enter a valid password</source>
        <translation>Please enter a valid password</translation>
    </message>
    <message id="forgot.v2bValidatorEmailLength">
        <source>Please enter a valid email address</source>
        <translation>Please enter a valid email address</translation>
    </message>
    <message id="index.clipboardSuccess">
        <source>Copied to Clipboard</source>
        <translation>Copied to Clipboard</translation>
    </message>
    <message id="index.profileEntryPoint">
        <source>Subscription Details</source>
        <translation>Subscription Details</translation>
    </message>
    <message id="index.subscribeNow">
        <source>Renew Now</source>
        <translation>Renew Now</translation>
    </message>
    <message id="index.packageExpired">
        <source>Package Expired,</source>
        <translation>Package Expired,</translation>
    </message>
    <message id="index.packageExpiresIn">
        <source>Package Expires In</source>
        <translation>Package Expires In</translation>
    </message>
    <message id="index.daysLeft">
        <source>%1 Left</source>
        <translation>%1 Left</translation>
    </message>
    <message id="index.days">
        <source>Days</source>
        <translation>Days</translation>
    </message>
    <message id="index.hours">
        <source>Hours</source>
        <translation>Hours</translation>
    </message>
    <message id="index.minutes">
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message id="index.expired">
        <source>Expired</source>
        <translation>Expired</translation>
    </message>
    <message id="index.longTerm">
        <source>Valid Long-Term</source>
        <translation>Valid Long-Term</translation>
    </message>
    <message id="index.expiredSubscription">
        <source>Package expired</source>
        <translation>Package expired</translation>
    </message>
    <message id="subscriptionStore.changePackageCaution">
        <source>Changing subscription will override the current one, please purchase with caution.</source>
        <translation>Changing subscription will override the current one, please purchase with caution.</translation>
    </message>
    <message id="subscriptionStore.packageChangeAlert">
        <source>Subscription Change Reminder</source>
        <translation>Subscription Change Reminder</translation>
    </message>
    <message id="subscriptionStore.packageChangeNotice">
        <source>Please note, changing subscription types will replace your current plan.
The remaining balance of your current plan will be refunded to your account proportionally,
usable for your next purchase.</source>
        <translation>Please note, changing subscription types will replace your current plan.
The remaining balance of your current plan will be refunded to your account proportionally,
usable for your next purchase.</translation>
    </message>
    <message id="subscriptionStore.unlockFeatures">
        <source>Unlock All Features</source>
        <translation>Unlock All Features</translation>
    </message>
    <message id="subscriptionStore.fullAccessInfo">
        <source>Get full access to every server and feature</source>
        <translation>Get full access to every server and feature</translation>
    </message>
    <message id="subscriptionStore.speedClaim">
        <source>Fast and Stable Connections</source>
        <translation>Fast and Stable Connections</translation>
    </message>
    <message id="subscriptionStore.optimizedAlgorithm">
        <source>Optimized routing picks the best line for you</source>
        <translation>Optimized routing picks the best line for you</translation>
    </message>
    <message id="subscriptionStore.enhanceSecurity">
        <source>Enhanced Security</source>
        <translation>Enhanced Security</translation>
    </message>
    <message id="subscriptionStore.privacyProtection">
        <source>Your privacy stays protected</source>
        <translation>Your privacy stays protected</translation>
    </message>
    <message id="subscriptionStore.upgradePrompt">
        <source>Upgrade your plan to enjoy more</source>
        <translation>Upgrade your plan to enjoy more</translation>
    </message>
    <message id="subscriptionStore.additionalContentUnlock">
        <source>Unlock more content with a plan</source>
        <translation>Unlock more content with a plan</translation>
    </message>
    <message id="subscriptionStore.walls">
        <source>Choose Your Plan</source>
        <translation>Choose Your Plan</translation>
    </message>
    <message id="subscriptionStore.wallsSubTitle">
        <source>Pick the plan that suits you best</source>
        <translation>Pick the plan that suits you best</translation>
    </message>
    <message id="subscriptionStore.payment">
        <source>Pay</source>
        <translation>Pay</translation>
    </message>
    <message id="subscriptionStore.month">
        <source>Month</source>
        <translation>Month</translation>
    </message>
    <message id="subscriptionStore.current">
        <source>Current</source>
        <translation>Current</translation>
    </message>
    <message id="subscriptionStore.detail">
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message id="subscriptionStore.notOnSale">
        <source>This plan is not on sale at the moment.</source>
        <translation>This plan is not on sale at the moment.</translation>
    </message>
    <message id="subscriptionStore.backToStore">
        <source>Back to Plans</source>
        <translation>Back to Plans</translation>
    </message>
    <message id="verificationWidget.verificationCode">
        <source>Verification Code</source>
        <translation>Verification Code</translation>
    </message>
    <message id="verificationWidget.verificationCodePlaceholder">
        <source>Enter Verification Code</source>
        <translation>Enter Verification Code</translation>
    </message>
    <message id="verificationWidget.verificationCodeResend">
        <source>Resend Verification Code</source>
        <translation>Resend Verification Code</translation>
    </message>
    <message id="verificationWidget.verificationCodeSent">
        <source>Sent</source>
        <translation>Sent</translation>
    </message>
    <message id="verificationWidget.verificationCodeSentToTime">
        <source>s</source>
        <translation>s</translation>
    </message>
    <message id="verificationWidget.verificationCodeSentToEmail">
        <source>Verification code sent to email</source>
        <translation>Verification code sent to email</translation>
    </message>
    <message id="verificationWidget.verificationCodeSendError">
        <source>An error occurred while sending, please try again later</source>
        <translation>An error occurred while sending, please try again later</translation>
    </message>
    <message id="verificationWidget.verificationCodeSendErrorPlaceholder">
        <source>Verification code sending failed, please retry.</source>
        <translation>Verification code sending failed, please retry.</translation>
    </message>
    <message id="userProfile.aboutUs">
        <source>About Us</source>
        <translation>About Us</translation>
    </message>
    <message id="userProfile.privacyPolicy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="userProfile.learnMorePrivacy">
        <source>Learn how we protect your privacy</source>
        <translation>Learn how we protect your privacy</translation>
    </message>
    <message id="userProfile.termsOfService">
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="userProfile.learnMoreTerms">
        <source>Read the terms of using our service</source>
        <translation>Read the terms of using our service</translation>
    </message>
    <message id="userProfile.followTelegramChannel">
        <source>Follow Our Telegram Channel</source>
        <translation>Follow Our Telegram Channel</translation>
    </message>
    <message id="userProfile.followForAssistance">
        <source>Follow for news and updates</source>
        <translation>Follow for news and updates</translation>
    </message>
    <message id="userProfile.joinTelegramGroup">
        <source>Join Our Telegram Group</source>
        <translation>Join Our Telegram Group</translation>
    </message>
    <message id="userProfile.joinForHelp">
        <source>Join for help and discussion</source>
        <translation>Join for help and discussion</translation>
    </message>
    <message id="userProfile.orderDetails">
        <source>Order Details</source>
        <translation>Order Details</translation>
    </message>
    <message id="userProfile.selectOrder">
        <source>Select an Order</source>
        <translation>Select an Order</translation>
    </message>
    <message id="userProfile.expiration">
        <source>Expires</source>
        <translation>Expires</translation>
    </message>
    <message id="userProfile.duration">
        <source>Days</source>
        <translation>Days</translation>
    </message>
    <message id="userProfile.logout">
        <source>Log Out</source>
        <translation>Log Out</translation>
    </message>
    <message id="userProfile.subscriptionExpiration">
        <source>Subscription Expiration</source>
        <translation>Subscription Expiration</translation>
    </message>
    <message id="userProfile.myOrders">
        <source>My Orders</source>
        <translation>My Orders</translation>
    </message>
    <message id="userProfile.orders">
        <source>Orders</source>
        <translation>Orders</translation>
    </message>
    <message id="userProfile.unpaidCompletedOrders">
        <source>Unpaid and completed orders</source>
        <translation>Unpaid and completed orders</translation>
    </message>
    <message id="userProfile.referFriend">
        <source>Refer to a Friend</source>
        <translation>Refer to a Friend</translation>
    </message>
    <message id="userProfile.tellFriends">
        <source>Tell Your Friends About Varcel</source>
        <translation>Tell Your Friends About Varcel</translation>
    </message>
    <message id="userProfile.shareLinkCopied">
        <source>Share link copied</source>
        <translation>Share link copied</translation>
    </message>
    <message id="userProfile.bonusDaysOnFriendSignup">
        <source>Earn bonus days when a friend signs up</source>
        <translation>Earn bonus days when a friend signs up</translation>
    </message>
    <message id="userProfile.aboutVarcel">
        <source>About Varcel</source>
        <translation>About Varcel</translation>
    </message>
    <message id="userProfile.policyAndOthers">
        <source>Policies and More</source>
        <translation>Policies and More</translation>
    </message>
    <message id="userProfile.changePasswordOld">
        <source>Current Password</source>
        <translation>Current Password</translation>
    </message>
    <message id="userProfile.changePasswordNew">
        <source>New Password</source>
        <translation>New Password</translation>
    </message>
    <message id="userProfile.changePasswordConfirm">
        <source>Confirm Password</source>
        <translation>Confirm Password</translation>
    </message>
    <message id="userProfile.changePasswordPromptConfirmError">
        <source>Passwords do not match</source>
        <translation>Passwords do not match</translation>
    </message>
    <message id="userProfile.personalSettings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="userProfile.changePasswordPrompt">
        <source>Enter your current password and a new one</source>
        <translation>Enter your current password and a new one</translation>
    </message>
    <message id="recommend.recommend">
        <source>Invitation Code</source>
        <translation>Invitation Code</translation>
    </message>
    <message id="recommend.recommendTime">
        <source>Creation Time</source>
        <translation>Creation Time</translation>
    </message>
    <message id="recommend.featurePaused">
        <source>Feature Suspended</source>
        <translation>Feature Suspended</translation>
    </message>
    <message id="recommend.commissionWithdrawal">
        <source>Withdrawal</source>
        <translation>Withdrawal</translation>
    </message>
    <message id="recommend.commissionTransfer">
        <source>Transfer</source>
        <translation>Transfer</translation>
    </message>
    <message id="recommend.registrationsCount">
        <source>Registrations</source>
        <translation>Registrations</translation>
    </message>
    <message id="recommend.people">
        <source>People</source>
        <translation>People</translation>
    </message>
    <message id="recommend.successfulInvitations">
        <source>Successful Invites</source>
        <translation>Successful Invites</translation>
    </message>
    <message id="recommend.pendingApproval">
        <source>Pending</source>
        <translation>Pending</translation>
    </message>
    <message id="recommend.underReview">
        <source>Under Review</source>
        <translation>Under Review</translation>
    </message>
    <message id="recommend.avail">
        <source>Avail</source>
        <translation>Avail</translation>
    </message>
    <message id="recommend.availableCommission">
        <source>Available Funds</source>
        <translation>Available Funds</translation>
    </message>
    <message id="recommend.withdrawalAccount">
        <source>Withdrawal Account</source>
        <translation>Withdrawal Account</translation>
    </message>
    <message id="recommend.enterWithdrawalAccount">
        <source>Enter Withdrawal Account</source>
        <translation>Enter Withdrawal Account</translation>
    </message>
    <message id="recommend.transferAmountInput">
        <source>Enter Transfer Amount</source>
        <translation>Enter Transfer Amount</translation>
    </message>
    <message id="recommend.transferAmount">
        <source>Transfer Amount</source>
        <translation>Transfer Amount</translation>
    </message>
    <message id="recommend.currentBalance">
        <source>Current Balance</source>
        <translation>Current Balance</translation>
    </message>
    <message id="recommend.dividendRatio">
        <source>Dividend Payout Ratio</source>
        <translation>Dividend Payout Ratio</translation>
    </message>
    <message id="recommend.selectWithdrawalMethod">
        <source>Select Withdrawal Method</source>
        <translation>Select Withdrawal Method</translation>
    </message>
    <message id="recommend.commissionList">
        <source>Commission List</source>
        <translation>Commission List</translation>
    </message>
    <message id="recommend.orderNumber">
        <source>Order Number</source>
        <translation>Order Number</translation>
    </message>
    <message id="recommend.orderAmount">
        <source>Order Amount</source>
        <translation>Order Amount</translation>
    </message>
    <message id="recommend.dividendAmount">
        <source>Dividend Amount</source>
        <translation>Dividend Amount</translation>
    </message>
    <message id="recommend.withdrawalHistory">
        <source>Withdrawal History</source>
        <translation>Withdrawal History</translation>
    </message>
    <message id="recommend.createReferralCode">
        <source>Create Referral Code</source>
        <translation>Create Referral Code</translation>
    </message>
    <message id="recommend.distributionLevelWithVar ">
        <source>Tier-3</source>
        <translation>Tier-3</translation>
    </message>
    <message id="recommend.account">
        <source>Account</source>
        <translation>Account</translation>
    </message>
</context>
</TS>
