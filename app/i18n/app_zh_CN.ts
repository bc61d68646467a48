<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="general.appTitle">
        <source>Varcel</source>
        <translation>Varcel</translation>
    </message>
    <message id="general.reset">
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message id="general.retry">
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message id="general.toggle.enabled">
        <source>Enabled</source>
        <translation>启用</translation>
    </message>
    <message id="general.toggle.disabled">
        <source>Disabled</source>
        <translation>禁用</translation>
    </message>
    <message id="general.state.disable">
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message id="general.sort">
        <source>Sort</source>
        <translation>排序</translation>
    </message>
    <message id="general.sortBy">
        <source>Sort By</source>
        <translation>排序方式</translation>
    </message>
    <message id="general.addToClipboard">
        <source>Add to Clipboard</source>
        <translation>复制到剪贴板</translation>
    </message>
    <message id="general.notSet">
        <source>Not Set</source>
        <translation>没有设置</translation>
    </message>
    <message id="general.agree">
        <source>Agree</source>
        <translation>同意</translation>
    </message>
    <message id="general.decline">
        <source>Decline</source>
        <translation>拒绝</translation>
    </message>
    <message id="general.unknown">
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message id="general.hidden">
        <source>Hidden</source>
        <translation>隐藏</translation>
    </message>
    <message id="general.timeout">
        <source>Timeout</source>
        <translation>超时</translation>
    </message>
    <message id="general.clipboardExportSuccessMsg">
        <source>Added to Clipboard</source>
        <translation>已复制到剪贴板</translation>
    </message>
    <message id="general.showMore">
        <source>Show More</source>
        <translation>显示更多</translation>
    </message>
    <message id="general.showLess">
        <source>Show Less</source>
        <translation>收起</translation>
    </message>
    <message id="general.openAppSettings">
        <source>Open App Settings</source>
        <translation>打开应用设置</translation>
    </message>
    <message id="general.grantPermission">
        <source>Grant Permission</source>
        <translation>授予权限</translation>
    </message>
    <message id="intro.termsAndPolicyCaution">
        <source>By Continuing You Agree With &lt;a href=&quot;terms&quot;&gt;%1&lt;/a&gt;</source>
        <translation>继续即表示您同意 &lt;a href=&quot;terms&quot;&gt;%1&lt;/a&gt;</translation>
    </message>
    <message id="intro.notStored">
        <source>The setting could not be saved. Check the free disk space and press Start again.</source>
        <translation>设置无法保存。请检查磁盘剩余空间后再次点击开始。</translation>
    </message>
    <message id="intro.start">
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message id="home.pageTitle">
        <source>Home</source>
        <translation>首页</translation>
    </message>
    <message id="home.emptyProfilesMsg">
        <source>Begin by adding a subscription profile</source>
        <translation>首先添加一个订阅配置文件</translation>
    </message>
    <message id="home.noActiveProfileMsg">
        <source>Select an active profile to connect</source>
        <translation>请选择一个活动配置文件以连接</translation>
    </message>
    <message id="stats.traffic">
        <source>Traffic</source>
        <translation>流量</translation>
    </message>
    <message id="stats.trafficLive">
        <source>Live Traffic</source>
        <translation>实时流量</translation>
    </message>
    <message id="stats.trafficTotal">
        <source>Total Traffic</source>
        <translation>总流量</translation>
    </message>
    <message id="stats.uplink">
        <source>Uplink</source>
        <translation>上行</translation>
    </message>
    <message id="stats.downlink">
        <source>Downlink</source>
        <translation>下行</translation>
    </message>
    <message id="stats.connection">
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message id="stats.speed">
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message id="stats.totalTransferred">
        <source>Total Transferred</source>
        <translation>总传输量</translation>
    </message>
    <message id="profile.overviewPageTitle">
        <source>Profiles</source>
        <translation>配置文件</translation>
    </message>
    <message id="profile.detailsPageTitle">
        <source>Profile</source>
        <translation>配置文件详情</translation>
    </message>
    <message id="profile.activeProfileNameSemanticLabel">
        <source>Active Profile Name: &quot;%1&quot;.</source>
        <translation>活动配置文件名称：“%1”。</translation>
    </message>
    <message id="profile.activeProfileBtnSemanticLabel">
        <source>Show All Profiles</source>
        <translation>查看所有配置文件</translation>
    </message>
    <message id="profile.nonActiveProfileBtnSemanticLabel">
        <source>Select &quot;%1&quot; as Active Profile</source>
        <translation>选择 “%1” 作为活动配置文件。</translation>
    </message>
    <message id="profile.subscription.traffic">
        <source>Traffic</source>
        <translation>流量</translation>
    </message>
    <message id="profile.subscription.updatedTimeAgo">
        <source>Updated %1</source>
        <translation>更新 %1</translation>
    </message>
    <message id="profile.subscription.remainingDuration" numerus="yes">
        <source>%n Days Remaining</source>
        <translation><numerusform>剩余 %n 天</numerusform></translation>
    </message>
    <message id="profile.subscription.remainingTrafficSemanticLabel">
        <source>%1 of %2 Traffic Consumed</source>
        <translation>已使用 %1 流量，共 %2 流量。</translation>
    </message>
    <message id="profile.subscription.expired">
        <source>Expired</source>
        <translation>已过期</translation>
    </message>
    <message id="profile.subscription.noTraffic">
        <source>Out of Quota</source>
        <translation>超出配额</translation>
    </message>
    <message id="profile.subscription.upload">
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message id="profile.subscription.download">
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message id="profile.subscription.total">
        <source>Total</source>
        <translation>总计</translation>
    </message>
    <message id="profile.subscription.expireDate">
        <source>Expire Date</source>
        <translation>到期日期</translation>
    </message>
    <message id="profile.sortBy.lastUpdate">
        <source>Recently Updated</source>
        <translation>最近更新</translation>
    </message>
    <message id="profile.sortBy.name">
        <source>Alphabetically</source>
        <translation>按字母顺序</translation>
    </message>
    <message id="profile.add.buttonText">
        <source>Add Profile</source>
        <translation>添加配置文件</translation>
    </message>
    <message id="profile.add.shortBtnTxt">
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message id="profile.add.fromClipboard">
        <source>Add From Clipboard</source>
        <translation>从剪贴板添加</translation>
    </message>
    <message id="profile.add.scanQr">
        <source>Scan QR Code</source>
        <translation>扫描二维码</translation>
    </message>
    <message id="profile.add.qrScanner.permissionDeniedError">
        <source>Permission Denied</source>
        <translation>权限不足</translation>
    </message>
    <message id="profile.add.qrScanner.unexpectedError">
        <source>Something Went Wrong</source>
        <translation>出了些问题</translation>
    </message>
    <message id="profile.add.qrScanner.torchSemanticLabel">
        <source>Torch</source>
        <translation>手电筒</translation>
    </message>
    <message id="profile.add.qrScanner.facingSemanticLabel">
        <source>Switch Camera</source>
        <translation>切换摄像头</translation>
    </message>
    <message id="profile.add.qrScanner.permissionRequest">
        <source>Grant Camera Permission to Scan QR Codes</source>
        <translation>授予相机权限以扫描二维码</translation>
    </message>
    <message id="profile.add.manually">
        <source>Add Manually</source>
        <translation>手动添加</translation>
    </message>
    <message id="profile.add.addingProfileMsg">
        <source>Adding Profile</source>
        <translation>正在添加配置文件</translation>
    </message>
    <message id="profile.add.failureMsg">
        <source>Failed to Add Profile</source>
        <translation>添加配置文件失败</translation>
    </message>
    <message id="profile.update.buttonTxt">
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message id="profile.update.tooltip">
        <source>Update Profile</source>
        <translation>更新配置文件</translation>
    </message>
    <message id="profile.update.updateSubscriptions">
        <source>Update Subscriptions</source>
        <translation>更新订阅</translation>
    </message>
    <message id="profile.update.failureMsg">
        <source>Failed to Update Profile</source>
        <translation>更新配置文件失败</translation>
    </message>
    <message id="profile.update.successMsg">
        <source>Profile Updated Successfully</source>
        <translation>配置文件更新成功</translation>
    </message>
    <message id="profile.update.namedFailureMsg">
        <source>Failed to Update &quot;%1&quot;</source>
        <translation>无法更新&quot;%1&quot;</translation>
    </message>
    <message id="profile.update.namedSuccessMsg">
        <source>&quot;%1&quot; Updated Successfully</source>
        <translation>&quot;%1&quot; 更新成功</translation>
    </message>
    <message id="profile.share.buttonText">
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message id="profile.share.exportToClipboardSuccess">
        <source>Added to Clipboard</source>
        <translation>已复制到剪贴板</translation>
    </message>
    <message id="profile.share.exportSubLinkToClipboard">
        <source>Export Link to Clipboard</source>
        <translation>导出链接到剪贴板</translation>
    </message>
    <message id="profile.share.subLinkQrCode">
        <source>Link QR Code</source>
        <translation>链接二维码</translation>
    </message>
    <message id="profile.share.exportConfigToClipboard">
        <source>Export Configuration to Clipboard</source>
        <translation>导出配置到剪贴板</translation>
    </message>
    <message id="profile.share.exportConfigToClipboardSuccess">
        <source>Configuration Copied to Clipboard</source>
        <translation>配置已复制到剪贴板</translation>
    </message>
    <message id="profile.edit.buttonTxt">
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message id="profile.edit.selectActiveTxt">
        <source>Select as Active Profile</source>
        <translation>设为活动配置文件</translation>
    </message>
    <message id="profile.delete.buttonTxt">
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message id="profile.delete.confirmationMsg">
        <source>Delete Profile Permanently?</source>
        <translation>要永久删除配置文件吗？</translation>
    </message>
    <message id="profile.delete.successMsg">
        <source>Profile Deleted Successfully</source>
        <translation>配置文件删除成功</translation>
    </message>
    <message id="profile.save.buttonText">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="profile.save.successMsg">
        <source>Profile Saved Successfully</source>
        <translation>配置文件保存成功</translation>
    </message>
    <message id="profile.save.failureMsg">
        <source>Failed to Save Profile</source>
        <translation>配置文件保存失败</translation>
    </message>
    <message id="profile.detailsForm.nameLabel">
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message id="profile.detailsForm.nameHint">
        <source>Profile Name</source>
        <translation>配置文件名称</translation>
    </message>
    <message id="profile.detailsForm.urlLabel">
        <source>URL</source>
        <translation>网址</translation>
    </message>
    <message id="profile.detailsForm.urlHint">
        <source>Full Subscription URL</source>
        <translation>完整的订阅网址</translation>
    </message>
    <message id="profile.detailsForm.emptyNameMsg">
        <source>Name Is Required</source>
        <translation>名称为必填项</translation>
    </message>
    <message id="profile.detailsForm.invalidUrlMsg">
        <source>Invalid URL</source>
        <translation>无效的网址</translation>
    </message>
    <message id="profile.detailsForm.lastUpdate">
        <source>Last Update</source>
        <translation>最后更新</translation>
    </message>
    <message id="profile.detailsForm.updateInterval">
        <source>Auto Update</source>
        <translation>自动更新</translation>
    </message>
    <message id="profile.detailsForm.updateIntervalDialogTitle">
        <source>Auto Update Interval (in Hours)</source>
        <translation>自动更新间隔（小时）</translation>
    </message>
    <message id="proxies.pageTitle">
        <source>Proxies</source>
        <translation>代理</translation>
    </message>
    <message id="proxies.emptyProxiesMsg">
        <source>No Proxies Available</source>
        <translation>没有可用的代理</translation>
    </message>
    <message id="proxies.delayTestTooltip">
        <source>Test Delay</source>
        <translation>测试延迟</translation>
    </message>
    <message id="proxies.sortTooltip">
        <source>Sort Proxies</source>
        <translation>对代理进行排序</translation>
    </message>
    <message id="proxies.checkIp">
        <source>Check IP</source>
        <translation>检查 IP</translation>
    </message>
    <message id="proxies.unknownIp">
        <source>Unknown IP</source>
        <translation>未知的IP</translation>
    </message>
    <message id="proxies.sortOptions.unsorted">
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message id="proxies.sortOptions.name">
        <source>Alphabetically</source>
        <translation>按字母顺序</translation>
    </message>
    <message id="proxies.sortOptions.delay">
        <source>By Delay</source>
        <translation>按延迟顺序</translation>
    </message>
    <message id="proxies.activeProxySemanticLabel">
        <source>Active Proxy</source>
        <translation>当前代理</translation>
    </message>
    <message id="proxies.delaySemantics.result">
        <source>Delay: %1ms</source>
        <translation>延迟:%1ms</translation>
    </message>
    <message id="proxies.delaySemantics.timeout">
        <source>Delay Test Timeout</source>
        <translation>延迟测试超时</translation>
    </message>
    <message id="proxies.delaySemantics.testing">
        <source>Delay: Testing...</source>
        <translation>当前延迟</translation>
    </message>
    <message id="proxies.ipInfoSemantics.address">
        <source>IP Address</source>
        <translation>IP 地址</translation>
    </message>
    <message id="proxies.ipInfoSemantics.country">
        <source>Country</source>
        <translation>国家</translation>
    </message>
    <message id="logs.pageTitle">
        <source>Logs</source>
        <translation>日志</translation>
    </message>
    <message id="logs.filterHint">
        <source>Filter</source>
        <translation>筛选</translation>
    </message>
    <message id="logs.allLevelsFilter">
        <source>All Levels</source>
        <translation>所有级别</translation>
    </message>
    <message id="logs.shareCoreLogs">
        <source>Share Core Logs</source>
        <translation>分享核心日志</translation>
    </message>
    <message id="logs.shareAppLogs">
        <source>Share App Logs</source>
        <translation>分享应用日志</translation>
    </message>
    <message id="logs.pauseTooltip">
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message id="logs.resumeTooltip">
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message id="logs.clearTooltip">
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message id="settings.pageTitle">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="settings.requiresRestartMsg">
        <source>For this to take effect restart the app</source>
        <translation>要使其生效，请重新启动应用程序</translation>
    </message>
    <message id="settings.experimental">
        <source>Experimental</source>
        <translation>实验性</translation>
    </message>
    <message id="settings.experimentalMsg">
        <source>Experimental features are not fully tested and may cause problems</source>
        <translation>实验性功能未经充分测试，可能会导致问题</translation>
    </message>
    <message id="settings.exportOptions">
        <source>Export Options to Clipboard</source>
        <translation>导出选项到剪贴板</translation>
    </message>
    <message id="settings.exportAllOptions">
        <source>Export All Options to Clipboard</source>
        <translation>导出全部选项到剪贴板</translation>
    </message>
    <message id="settings.importOptions">
        <source>Import Options from Clipboard</source>
        <translation>从剪贴板导入选项</translation>
    </message>
    <message id="settings.importOptionsMsg">
        <source>This will rewrite all config options with provided values. Are you sure?</source>
        <translation>这将使用提供的值重写所有配置选项。你确定吗？</translation>
    </message>
    <message id="settings.general.sectionTitle">
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message id="settings.general.locale">
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message id="settings.general.region">
        <source>Region</source>
        <translation>区域</translation>
    </message>
    <message id="settings.general.regionMsg">
        <source>Helps set default options to bypass local addresses</source>
        <translation>帮助设置默认选项以绕过本地地址</translation>
    </message>
    <message id="settings.general.regions.ir">
        <source>Iran (ir)</source>
        <translation>伊朗 (ir)</translation>
    </message>
    <message id="settings.general.regions.cn">
        <source>China (cn)</source>
        <translation>中国 (cn)</translation>
    </message>
    <message id="settings.general.regions.ru">
        <source>Russia (ru)</source>
        <translation>俄罗斯 (ru)</translation>
    </message>
    <message id="settings.general.regions.af">
        <source>Afghanistan (af)</source>
        <translation>阿富汗 (af)</translation>
    </message>
    <message id="settings.general.regions.other">
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message id="settings.general.themeMode">
        <source>Theme Mode</source>
        <translation>主题模式</translation>
    </message>
    <message id="settings.general.themeModes.system">
        <source>Follow System Theme</source>
        <translation>遵循系统主题</translation>
    </message>
    <message id="settings.general.themeModes.dark">
        <source>Dark Mode</source>
        <translation>暗色</translation>
    </message>
    <message id="settings.general.themeModes.light">
        <source>Light Mode</source>
        <translation>浅色</translation>
    </message>
    <message id="settings.general.themeModes.black">
        <source>Black Mode</source>
        <translation>黑色</translation>
    </message>
    <message id="settings.general.enableAnalytics">
        <source>Enable Analytics</source>
        <translation>启用分析</translation>
    </message>
    <message id="settings.general.enableAnalyticsMsg">
        <source>Allow collecting analytics and sending crash reports to improve the app</source>
        <translation>允许收集分析数据并发送崩溃报告以改进应用</translation>
    </message>
    <message id="settings.general.autoStart">
        <source>Start At Login</source>
        <translation>开机启动</translation>
    </message>
    <message id="settings.general.silentStart">
        <source>Silent Start</source>
        <translation>静默启动</translation>
    </message>
    <message id="settings.general.openWorkingDir">
        <source>Open Working Directory</source>
        <translation>打开工作目录</translation>
    </message>
    <message id="settings.general.ignoreBatteryOptimizations">
        <source>Disable Battery Optimization</source>
        <translation>禁用电池优化</translation>
    </message>
    <message id="settings.general.ignoreBatteryOptimizationsMsg">
        <source>Remove restrictions for optimal VPN performance</source>
        <translation>解除限制以获得最佳 VPN 性能</translation>
    </message>
    <message id="settings.general.dynamicNotification">
        <source>Display Speed in Notification</source>
        <translation>在通知中显示速度</translation>
    </message>
    <message id="settings.general.hapticFeedback">
        <source>Haptic Feedback</source>
        <translation>触觉反馈</translation>
    </message>
    <message id="settings.general.autoIpCheck">
        <source>Automatically Check Connection IP</source>
        <translation>自动检查连接 IP</translation>
    </message>
    <message id="settings.advanced.sectionTitle">
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message id="settings.advanced.debugMode">
        <source>Debug Mode</source>
        <translation>调试模式</translation>
    </message>
    <message id="settings.advanced.debugModeMsg">
        <source>Restart the app to apply this change</source>
        <translation>重启应用以应用此更改</translation>
    </message>
    <message id="settings.advanced.memoryLimit">
        <source>Memory Limit</source>
        <translation>内存限制</translation>
    </message>
    <message id="settings.advanced.memoryLimitMsg">
        <source>Enable if you face out-of-memory errors or frequent app crashes</source>
        <translation>如果遇到内存不足错误或应用频繁崩溃，请启用此项</translation>
    </message>
    <message id="settings.advanced.resetTunnel">
        <source>Reset VPN Profile</source>
        <translation>重置 VPN 配置</translation>
    </message>
    <message id="settings.network.perAppProxyPageTitle">
        <source>Per-App Proxy</source>
        <translation>分应用代理</translation>
    </message>
    <message id="settings.network.perAppProxyModes.off">
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message id="settings.network.perAppProxyModes.offMsg">
        <source>Proxy all apps</source>
        <translation>代理所有应用</translation>
    </message>
    <message id="settings.network.perAppProxyModes.include">
        <source>Proxy</source>
        <translation>代理</translation>
    </message>
    <message id="settings.network.perAppProxyModes.includeMsg">
        <source>Proxy only the selected apps</source>
        <translation>仅代理所选应用</translation>
    </message>
    <message id="settings.network.perAppProxyModes.exclude">
        <source>Bypass</source>
        <translation>绕过</translation>
    </message>
    <message id="settings.network.perAppProxyModes.excludeMsg">
        <source>Do not proxy the selected apps</source>
        <translation>不代理所选应用</translation>
    </message>
    <message id="settings.network.showSystemApps">
        <source>Show System Apps</source>
        <translation>显示系统应用</translation>
    </message>
    <message id="settings.network.hideSystemApps">
        <source>Hide System Apps</source>
        <translation>隐藏系统应用</translation>
    </message>
    <message id="settings.network.clearSelection">
        <source>Clear Selection</source>
        <translation>清除选择</translation>
    </message>
    <message id="settings.geoAssets.pageTitle">
        <source>Routing Assets</source>
        <translation>路由资源文件</translation>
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
        <translation>版本 %1</translation>
    </message>
    <message id="settings.geoAssets.fileMissing">
        <source>File Missing</source>
        <translation>文件丢失</translation>
    </message>
    <message id="settings.geoAssets.update">
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message id="settings.geoAssets.download">
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message id="settings.geoAssets.failureMsg">
        <source>Failed to Update Asset</source>
        <translation>更新资源文件失败</translation>
    </message>
    <message id="settings.geoAssets.successMsg">
        <source>Asset Updated Successfully</source>
        <translation>资源文件更新成功</translation>
    </message>
    <message id="settings.geoAssets.addRecommended">
        <source>Add Recommended Assets</source>
        <translation>添加推荐的资源文件</translation>
    </message>
    <message id="settings.geoAssets.missingGeoAssetsMsg">
        <source>Selected Routing Assets' files are missing. Either download them or choose existing ones</source>
        <translation>所选路由资源的文件丢失。下载它们或选择现有的。</translation>
    </message>
    <message id="about.pageTitle">
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message id="about.version">
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message id="about.sourceCode">
        <source>Source Code</source>
        <translation>源代码</translation>
    </message>
    <message id="about.telegramChannel">
        <source>Telegram Channel</source>
        <translation>Telegram 频道</translation>
    </message>
    <message id="about.checkForUpdate">
        <source>Check For Update</source>
        <translation>检查更新</translation>
    </message>
    <message id="about.privacyPolicy">
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message id="about.termsAndConditions">
        <source>Terms and Conditions</source>
        <translation>条款和条件</translation>
    </message>
    <message id="appUpdate.notAvailableMsg">
        <source>Already Using The Latest Version</source>
        <translation>已是最新版本</translation>
    </message>
    <message id="appUpdate.dialogTitle">
        <source>Update Available</source>
        <translation>有可用更新</translation>
    </message>
    <message id="appUpdate.updateMsg">
        <source>A new version of %1 is available. Would you like to update now?</source>
        <translation>%1 的新版本现已推出。您想现在更新吗？</translation>
    </message>
    <message id="appUpdate.currentVersionLbl">
        <source>Current Version</source>
        <translation>当前版本</translation>
    </message>
    <message id="appUpdate.newVersionLbl">
        <source>New Version</source>
        <translation>新版本</translation>
    </message>
    <message id="appUpdate.updateNowBtnTxt">
        <source>Update Now</source>
        <translation>现在更新</translation>
    </message>
    <message id="appUpdate.laterBtnTxt">
        <source>Later</source>
        <translation>以后再说</translation>
    </message>
    <message id="appUpdate.ignoreBtnTxt">
        <source>Ignore This Version</source>
        <translation>忽略此版本</translation>
    </message>
    <message id="tray.dashboard">
        <source>Dashboard</source>
        <translation>仪表板</translation>
    </message>
    <message id="tray.quit">
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message id="tray.open">
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message id="tray.status.connect">
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message id="tray.status.connecting">
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message id="tray.status.disconnect">
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message id="tray.status.disconnecting">
        <source>Disconnecting</source>
        <translation>正在断开连接</translation>
    </message>
    <message id="failure.unexpected">
        <source>Unexpected Error</source>
        <translation>意外错误</translation>
    </message>
    <message id="failure.clash.unexpected">
        <source>Unexpected Error</source>
        <translation>意外错误</translation>
    </message>
    <message id="failure.clash.core">
        <source>Clash Error %1</source>
        <translation>Clash 错误 %1</translation>
    </message>
    <message id="failure.singbox.unexpected">
        <source>Unexpected Service Error</source>
        <translation>意外服务错误</translation>
    </message>
    <message id="failure.singbox.serviceNotRunning">
        <source>Service is Not Running</source>
        <translation>服务未运行</translation>
    </message>
    <message id="failure.singbox.missingPrivilege">
        <source>Missing Privilege</source>
        <translation>缺少权限</translation>
    </message>
    <message id="failure.singbox.missingPrivilegeMsg">
        <source>VPN Mode Requires Administrator Privileges. Either relaunch the app as administrator or change service mode.</source>
        <translation>VPN 模式需要管理员权限。以管理员身份重新启动应用程序或更改服务模式</translation>
    </message>
    <message id="failure.singbox.missingGeoAssets">
        <source>Missing Geo Assets</source>
        <translation>缺失 GEO 资源文件</translation>
    </message>
    <message id="failure.singbox.missingGeoAssetsMsg">
        <source>Geo Assets Are Missing. consider changing active asset or download selected one in the settings.</source>
        <translation>缺失 GEO 资源文件。请考虑更改激活的资源文件或在设置中下载所选资源文件。</translation>
    </message>
    <message id="failure.singbox.invalidConfigOptions">
        <source>Invalid Configuration Options</source>
        <translation>配置选项无效</translation>
    </message>
    <message id="failure.singbox.invalidConfig">
        <source>Invalid Configuration</source>
        <translation>无效配置</translation>
    </message>
    <message id="failure.singbox.create">
        <source>Service Creation Error</source>
        <translation>服务创建错误</translation>
    </message>
    <message id="failure.singbox.start">
        <source>Service Startup Error</source>
        <translation>服务启动错误</translation>
    </message>
    <message id="failure.connectivity.unexpected">
        <source>Unexpected Failure</source>
        <translation>意外失败</translation>
    </message>
    <message id="failure.connectivity.missingVpnPermission">
        <source>Missing VPN Permission</source>
        <translation>缺少 VPN 权限</translation>
    </message>
    <message id="failure.connectivity.missingNotificationPermission">
        <source>Missing Notification Permission</source>
        <translation>缺少通知权限</translation>
    </message>
    <message id="failure.connectivity.core">
        <source>Core Error</source>
        <translation>核心错误</translation>
    </message>
    <message id="failure.profiles.unexpected">
        <source>Unexpected Error</source>
        <translation>意外错误</translation>
    </message>
    <message id="failure.profiles.notFound">
        <source>Profile Not Found</source>
        <translation>未找到配置文件</translation>
    </message>
    <message id="failure.profiles.invalidConfig">
        <source>Invalid Configs</source>
        <translation>无效配置</translation>
    </message>
    <message id="failure.profiles.invalidUrl">
        <source>Invalid URL</source>
        <translation>网址无效</translation>
    </message>
    <message id="failure.connection.unexpected">
        <source>Unexpected Connection Error</source>
        <translation>意外连接错误</translation>
    </message>
    <message id="failure.connection.timeout">
        <source>Connection Timeout</source>
        <translation>连接超时</translation>
    </message>
    <message id="failure.connection.badResponse">
        <source>Bad Response</source>
        <translation>错误响应</translation>
    </message>
    <message id="failure.connection.connectionError">
        <source>Connection Error</source>
        <translation>连接错误</translation>
    </message>
    <message id="failure.connection.badCertificate">
        <source>Bad Certificate</source>
        <translation>证书无效</translation>
    </message>
    <message id="failure.geoAssets.unexpected">
        <source>Unexpected Error</source>
        <translation>意外错误</translation>
    </message>
    <message id="failure.geoAssets.notUpdate">
        <source>No Update Available</source>
        <translation>无可用更新</translation>
    </message>
    <message id="failure.geoAssets.activeNotFound">
        <source>Active Geo Asset Not Found</source>
        <translation>未找到激活的 GEO 资源文件</translation>
    </message>
    <message id="play.title">
        <source>Varcel (Preview)</source>
        <translation>VarcelVPN（预览）</translation>
    </message>
    <message id="play.short_description">
        <source>Auto, SSH, VLESS, VMess, Trojan, Reality, Sing-Box, Clash, XRay, Shadowsocks</source>
        <translation>自动，SSH, VLESS, Vmess, Trojan, Reality, Sing-Box, Clash, Xray, Shadowsocks</translation>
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
        <translation>Varcel 是一款安全、易用且高效的隧道客户端。它可以将您设备的全部流量，或您所选应用的流量，转发到您选择的服务器。

Varcel 本身不提供任何服务器：请使用您信任的服务商提供的订阅，或您自己的服务器。

支持的订阅链接：
- V2Ray / Xray 订阅链接与分享链接
- Clash 订阅
- sing-box 配置

功能：
- 一键连接，支持系统代理与 VPN（TUN）模式
- 通过延迟测试自动选择最快的服务器
- 基于 GeoIP 与 GeoSite 资源文件的地区路由规则
- 远程 DNS 与直连 DNS，可选择域名策略
- 多路复用、TLS 分片、TLS 填充与 SNI 大小写混合，应对网络干扰
- 集成 WARP
- 实时流量统计与日志
- 浅色与暗色主题，支持中文与英文

支持的协议：
- VLESS、VMess、Trojan、Shadowsocks、Reality
- Hysteria、Hysteria2、TUIC、WireGuard、SSH
- HTTP 与 SOCKS

开源：源代码发布在 https://github.com/varcel-app/varcel ，任何人都可以审阅或自行构建。其核心基于 sing-box。

权限说明：
- VPN：仅用于将您设备的流量通过您开启的隧道转发
- 通知：用于显示连接状态与速度
- 相机：仅用于扫描订阅链接的二维码

隐私：仅在您于首次使用时同意后，才会发送分析数据与崩溃报告，您可以随时在设置中更改此选择。</translation>
    </message>
    <message id="connection.tapToConnect">
        <source>Tap To Connect</source>
        <translation>点击连接</translation>
    </message>
    <message id="connection.connecting">
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message id="connection.disconnecting">
        <source>Disconnecting</source>
        <translation>正在断开连接</translation>
    </message>
    <message id="connection.connected">
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message id="connection.reconnect">
        <source>Reconnect</source>
        <translation>重新连接</translation>
    </message>
    <message id="connection.connectAnyWay">
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message id="connection.experimentalNotice">
        <source>Tun Mode</source>
        <translation>Tun模式</translation>
    </message>
    <message id="connection.experimentalNoticeMsg">
        <source>Enable Tun Mode
</source>
        <translation>是否启用 Tun 模式？</translation>
    </message>
    <message id="connection.disableExperimentalNotice">
        <source>Don't Show Again</source>
        <translation>不再显示</translation>
    </message>
    <message id="connection.reconnectMsg">
        <source>Reconnect for Changes to Take Effect</source>
        <translation>重新连接以使更改生效</translation>
    </message>
    <message id="config.resetBtn">
        <source>Reset Options</source>
        <translation>重置选项</translation>
    </message>
    <message id="config.serviceMode">
        <source>Service Mode</source>
        <translation>服务模式</translation>
    </message>
    <message id="config.quickSettings">
        <source>Quick Settings</source>
        <translation>快速设置</translation>
    </message>
    <message id="config.setupWarp">
        <source>Set Up WARP</source>
        <translation>设置 WARP</translation>
    </message>
    <message id="config.allOptions">
        <source>All Options</source>
        <translation>全部选项</translation>
    </message>
    <message id="config.serviceModes.proxy">
        <source>Proxy Service Only</source>
        <translation>仅代理</translation>
    </message>
    <message id="config.serviceModes.systemProxy">
        <source>Set System Proxy</source>
        <translation>系统代理</translation>
    </message>
    <message id="config.serviceModes.tun">
        <source>VPN</source>
        <translation>Tun模式</translation>
    </message>
    <message id="config.serviceModes.tunService">
        <source>VPN Service</source>
        <translation>VPN服务</translation>
    </message>
    <message id="config.shortServiceModes.proxy">
        <source>Proxy</source>
        <translation>仅代理</translation>
    </message>
    <message id="config.shortServiceModes.systemProxy">
        <source>System Proxy</source>
        <translation>系统代理</translation>
    </message>
    <message id="config.shortServiceModes.tun">
        <source>Tun mode</source>
        <translation>VPN</translation>
    </message>
    <message id="config.shortServiceModes.tunService">
        <source>VPN Service</source>
        <translation>VPN 服务</translation>
    </message>
    <message id="config.section.route">
        <source>Routing</source>
        <translation>路由</translation>
    </message>
    <message id="config.section.dns">
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message id="config.section.inbound">
        <source>Inbound</source>
        <translation>入站</translation>
    </message>
    <message id="config.section.mux">
        <source>Multiplex</source>
        <translation>多路复用</translation>
    </message>
    <message id="config.section.outbound">
        <source>Outbound</source>
        <translation>出站</translation>
    </message>
    <message id="config.section.tlsTricks">
        <source>TLS Tricks</source>
        <translation>TLS 技巧</translation>
    </message>
    <message id="config.section.warp">
        <source>WARP</source>
        <translation>WARP</translation>
    </message>
    <message id="config.section.misc">
        <source>Miscellaneous</source>
        <translation>其他</translation>
    </message>
    <message id="config.warpConsent.title">
        <source>Cloudflare WARP Consent</source>
        <translation>Cloudflare WARP 同意</translation>
    </message>
    <message id="config.warpConsent.description">
        <source>Cloudflare WARP is a Free WireGuard VPN Provider. By enabling this option you are agreeing to the Cloudflare WARP's &lt;a href=&quot;tos&quot;&gt;Terms of Service&lt;/a&gt; and &lt;a href=&quot;privacy&quot;&gt;Privacy Policy&lt;/a&gt;.</source>
        <translation>Cloudflare WARP 是免费的 WireGuard VPN 提供商。启用此选项即表示您同意 Cloudflare WARP 的 &lt;a href=&quot;tos&quot;&gt;服务条款&lt;/a&gt; 和 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt;</translation>
    </message>
    <message id="config.generateWarpConfig">
        <source>Generate WARP Config</source>
        <translation>生成 WARP 配置</translation>
    </message>
    <message id="config.missingWarpConfig">
        <source>Missing WARP Config</source>
        <translation>WARP配置缺失</translation>
    </message>
    <message id="config.warpConfigGenerated">
        <source>WARP Config Generated</source>
        <translation>WARP 配置已生成</translation>
    </message>
    <message id="config.pageTitle">
        <source>Config Options</source>
        <translation>配置选项</translation>
    </message>
    <message id="config.logLevel">
        <source>Log Level</source>
        <translation>日志级别</translation>
    </message>
    <message id="config.resolveDestination">
        <source>Resolve Destination</source>
        <translation>解析目标地址</translation>
    </message>
    <message id="config.ipv6Mode">
        <source>IPv6 Mode</source>
        <translation>IPv6 模式</translation>
    </message>
    <message id="config.ipv6Modes.disable">
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message id="config.ipv6Modes.enable">
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message id="config.ipv6Modes.prefer">
        <source>Preferred</source>
        <translation>首选</translation>
    </message>
    <message id="config.ipv6Modes.only">
        <source>Exclusive</source>
        <translation>仅</translation>
    </message>
    <message id="config.remoteDnsAddress">
        <source>Remote DNS</source>
        <translation>远程 DNS</translation>
    </message>
    <message id="config.remoteDnsDomainStrategy">
        <source>Remote DNS Domain Strategy</source>
        <translation>远程 DNS 域名策略</translation>
    </message>
    <message id="config.directDnsAddress">
        <source>Direct DNS</source>
        <translation>直连 DNS</translation>
    </message>
    <message id="config.directDnsDomainStrategy">
        <source>Direct DNS Domain Strategy</source>
        <translation>直连 DNS 域名策略</translation>
    </message>
    <message id="config.mixedPort">
        <source>Mixed Port</source>
        <translation>混合端口</translation>
    </message>
    <message id="config.tproxyPort">
        <source>Transparent Proxy Port</source>
        <translation>透明代理端口</translation>
    </message>
    <message id="config.localDnsPort">
        <source>Local DNS Port</source>
        <translation>本地 DNS 端口</translation>
    </message>
    <message id="config.allowConnectionFromLan">
        <source>Allow Connection From LAN</source>
        <translation>允许局域网连接</translation>
    </message>
    <message id="config.tunImplementation">
        <source>TUN Implementation</source>
        <translation>TUN 实现方式</translation>
    </message>
    <message id="config.mtu">
        <source>MTU</source>
        <translation>MTU</translation>
    </message>
    <message id="config.connectionTestUrl">
        <source>Connection Test URL</source>
        <translation>连接测试网址</translation>
    </message>
    <message id="config.urlTestInterval">
        <source>URL Test Interval</source>
        <translation>网址测试间隔</translation>
    </message>
    <message id="config.enableClashApi">
        <source>Enable Clash API</source>
        <translation>启用 Clash API</translation>
    </message>
    <message id="config.clashApiPort">
        <source>Clash API Port</source>
        <translation>Clash API 端口</translation>
    </message>
    <message id="config.enableTun">
        <source>Enable TUN</source>
        <translation>启用 TUN</translation>
    </message>
    <message id="config.setSystemProxy">
        <source>Set System Proxy</source>
        <translation>设置系统代理</translation>
    </message>
    <message id="config.enableDnsRouting">
        <source>Enable DNS Routing</source>
        <translation>启用 DNS 路由</translation>
    </message>
    <message id="config.enableFakeDns">
        <source>Enable Fake DNS</source>
        <translation>启用 Fake DNS</translation>
    </message>
    <message id="config.bypassLan">
        <source>Bypass LAN</source>
        <translation>绕过局域网</translation>
    </message>
    <message id="config.strictRoute">
        <source>Strict Route</source>
        <translation>严格路由</translation>
    </message>
    <message id="config.enableTlsFragment">
        <source>Enable TLS Fragment</source>
        <translation>启用 TLS 分片</translation>
    </message>
    <message id="config.tlsFragmentSize">
        <source>TLS Fragment Size</source>
        <translation>TLS 分片大小</translation>
    </message>
    <message id="config.tlsFragmentSleep">
        <source>TLS Fragment Sleep</source>
        <translation>TLS 分片间隔</translation>
    </message>
    <message id="config.enableTlsMixedSniCase">
        <source>Enable TLS Mixed SNI Case</source>
        <translation>启用 TLS SNI 大小写混合</translation>
    </message>
    <message id="config.enableTlsPadding">
        <source>Enable TLS Padding</source>
        <translation>启用 TLS 填充</translation>
    </message>
    <message id="config.tlsPaddingSize">
        <source>TLS Padding Size</source>
        <translation>TLS 填充大小</translation>
    </message>
    <message id="config.enableMux">
        <source>Enable Mux</source>
        <translation>启用多路复用</translation>
    </message>
    <message id="config.muxProtocol">
        <source>Mux Protocol</source>
        <translation>多路复用协议</translation>
    </message>
    <message id="config.muxMaxStreams">
        <source>Mux Max Streams</source>
        <translation>多路复用最大流数</translation>
    </message>
    <message id="config.enableWarp">
        <source>Enable WARP</source>
        <translation>启用 WARP</translation>
    </message>
    <message id="config.warpDetourMode">
        <source>WARP Detour Mode</source>
        <translation>WARP 绕行模式</translation>
    </message>
    <message id="config.warpDetourModes.proxyOverWarp">
        <source>Detour Proxies Through WARP</source>
        <translation>通过 WARP 连接代理</translation>
    </message>
    <message id="config.warpDetourModes.warpOverProxy">
        <source>Detour WARP Through Proxies</source>
        <translation>通过代理连接 WARP</translation>
    </message>
    <message id="config.warpDetourModes.inbound">
        <source>Detour WARP Through Proxies</source>
        <translation>通过代理绕过 WARP</translation>
    </message>
    <message id="config.warpDetourModes.outbound">
        <source>Detour Proxies Through WARP</source>
        <translation>通过 WARP 绕过代理</translation>
    </message>
    <message id="config.warpLicenseKey">
        <source>WARP License Key</source>
        <translation>WARP 许可证密钥</translation>
    </message>
    <message id="config.warpCleanIp">
        <source>WARP Clean IP</source>
        <translation>WARP 优选 IP</translation>
    </message>
    <message id="config.warpPort">
        <source>WARP Port</source>
        <translation>WARP 端口</translation>
    </message>
    <message id="config.warpNoise">
        <source>WARP Noise Count</source>
        <translation>WARP 噪声数量</translation>
    </message>
    <message id="config.warpNoiseDelay">
        <source>WARP Noise Delay</source>
        <translation>WARP 噪声延迟</translation>
    </message>
    <message id="orderStatus.unknown">
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message id="orderStatus.processing">
        <source>Processing</source>
        <translation>处理中</translation>
    </message>
    <message id="orderStatus.completed">
        <source>Completed</source>
        <translation>已完成</translation>
    </message>
    <message id="orderStatus.cancelled">
        <source>Cancelled</source>
        <translation>已取消</translation>
    </message>
    <message id="orderStatus.unpaid">
        <source>Unpaid</source>
        <translation>未付款</translation>
    </message>
    <message id="planPackage.monthly">
        <source>Monthly</source>
        <translation>月付</translation>
    </message>
    <message id="planPackage.quarterly">
        <source>Quarterly</source>
        <translation>季付</translation>
    </message>
    <message id="planPackage.semiAnnually">
        <source>Semi-Annually</source>
        <translation>半年付</translation>
    </message>
    <message id="planPackage.twoYears">
        <source>Two Years</source>
        <translation>二年付</translation>
    </message>
    <message id="planPackage.threeYears">
        <source>Three Years</source>
        <translation>三年付</translation>
    </message>
    <message id="planPackage.oneTime">
        <source>One Time</source>
        <translation>一次性</translation>
    </message>
    <message id="planPackage.yearPrice">
        <source>Annually</source>
        <translation>年付</translation>
    </message>
    <message id="planPackage.restPrice">
        <source>Traffic Reset Package</source>
        <translation>流量重置包</translation>
    </message>
    <message id="mode.global">
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message id="mode.smart">
        <source>Smart</source>
        <translation>智能</translation>
    </message>
    <message id="v2b.download">
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message id="v2b.upload">
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message id="v2b.currentPlan">
        <source>Current Plan</source>
        <translation>当前套餐</translation>
    </message>
    <message id="v2b.expireDate">
        <source>Expire Date</source>
        <translation>到期时间</translation>
    </message>
    <message id="v2b.confirm">
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message id="v2b.cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="v2b.tradeNoText">
        <source>Order#</source>
        <translation>订单#</translation>
    </message>
    <message id="v2b.orderDateLocale">
        <source>en_US</source>
        <translation>zh_CN</translation>
    </message>
    <message id="v2b.orderState">
        <source>Status:</source>
        <translation>状态:</translation>
    </message>
    <message id="v2b.createdAtText">
        <source>Created Date:</source>
        <translation>创建时间:</translation>
    </message>
    <message id="v2b.orderPackageName">
        <source>Product Name:</source>
        <translation>商品名称:</translation>
    </message>
    <message id="v2b.paymentCycle">
        <source>Payment Cycle:</source>
        <translation>付款周期:</translation>
    </message>
    <message id="v2b.packageData">
        <source>Product Data:</source>
        <translation>商品流量:</translation>
    </message>
    <message id="v2b.packagePriceText">
        <source>Product Price:</source>
        <translation>商品价格:</translation>
    </message>
    <message id="v2b.balancePriceText">
        <source>Balance Payment:</source>
        <translation>余额支付:</translation>
    </message>
    <message id="v2b.discountAmountText">
        <source>Discounted Amount:</source>
        <translation>折扣金额:</translation>
    </message>
    <message id="v2b.totalAmountText">
        <source>Total:</source>
        <translation>总计:</translation>
    </message>
    <message id="v2b.payment">
        <source>Pay Now</source>
        <translation>立即支付</translation>
    </message>
    <message id="v2b.paymentPageNotOpened">
        <source>The payment page could not be opened</source>
        <translation>无法打开支付页面</translation>
    </message>
    <message id="v2b.paymentPageAddress">
        <source>No browser could be opened here. Open this address in a browser to pay the order:</source>
        <translation>此处无法打开浏览器。请在浏览器中打开以下地址以支付订单：</translation>
    </message>
    <message id="v2b.copyAddress">
        <source>Copy Address</source>
        <translation>复制地址</translation>
    </message>
    <message id="v2b.cancelSuccesses">
        <source>Order cancel successful</source>
        <translation>取消成功 </translation>
    </message>
    <message id="v2b.paymentSuccesses">
        <source>Order payment successful </source>
        <translation>支付成功 </translation>
    </message>
    <message id="v2b.troubleLoggingIn">
        <source>Trouble logging in? Try</source>
        <translation>登录遇到问题？试试</translation>
    </message>
    <message id="v2b.emergencyConnection">
        <source>Emergency connection</source>
        <translation>应急线路</translation>
    </message>
    <message id="v2b.emergencyConnectionContent">
        <source>If you encounter issues during login or registration,
 it might be because the firewall is blocking your access.
 Please enable the emergency route and try again.</source>
        <translation>如果您在登录或注册时遇到问题，
可能是防火墙阻止了您的访问。
请开启应急线路后重试。</translation>
    </message>
    <message id="v2b.agreementTerms">
        <source>Agree and Continue</source>
        <translation>同意并继续</translation>
    </message>
    <message id="v2b.chooseNetwork">
        <source>Choose Network</source>
        <translation>选择网络</translation>
    </message>
    <message id="v2b.notConnected">
        <source>Not Connected</source>
        <translation>未连接</translation>
    </message>
    <message id="v2b.prompt">
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message id="v2b.packageStatus">
        <source>Package not ordered</source>
        <translation>未订购套餐</translation>
    </message>
    <message id="v2b.subscriptionAction">
        <source>Please order a package</source>
        <translation>请订购套餐</translation>
    </message>
    <message id="v2b.noRecordsAvailable">
        <source>No records available</source>
        <translation>暂无记录</translation>
    </message>
    <message id="v2b.loginNow">
        <source>Login Now?</source>
        <translation>是否立即登录</translation>
    </message>
    <message id="v2b.updateSuccesses">
        <source>Modification Successful</source>
        <translation>修改成功</translation>
    </message>
    <message id="v2b.registerSuccesses">
        <source>Register Successful</source>
        <translation>注册成功</translation>
    </message>
    <message id="v2b.selectPaymentMethod">
        <source>Please select a payment method</source>
        <translation>请选择支付方式</translation>
    </message>
    <message id="v2b.buy">
        <source>Buy</source>
        <translation>购买</translation>
    </message>
    <message id="v2b.successes">
        <source>Operation successful</source>
        <translation>操作成功</translation>
    </message>
    <message id="menu.home">
        <source>Home</source>
        <translation>首页</translation>
    </message>
    <message id="menu.subscriptionStore">
        <source>Plan</source>
        <translation>套餐</translation>
    </message>
    <message id="menu.newsAndAnnouncements">
        <source>Notice</source>
        <translation>消息公告</translation>
    </message>
    <message id="menu.onlineCustomerSupport">
        <source>Support</source>
        <translation>在线客服</translation>
    </message>
    <message id="customerService.chatUnavailable">
        <source>The support chat could not be loaded. Check your connection, then close this window and try again.</source>
        <translation>在线客服无法加载。请检查网络连接，然后关闭此窗口重试。</translation>
    </message>
    <message id="startup.waitingForKeyring">
        <source>Waiting for the system keyring. It may be asking for its password.</source>
        <translation>正在等待系统密钥环，它可能正在请求输入密码。</translation>
    </message>
    <message id="startup.waitingForPanel">
        <source>Checking your sign-in with the server…</source>
        <translation>正在向服务器验证登录状态…</translation>
    </message>
    <message id="menu.rewardsForReferrals">
        <source>Rewards</source>
        <translation>邀请奖励</translation>
    </message>
    <message id="menu.personalCenter">
        <source>Mine</source>
        <translation>我的</translation>
    </message>
    <message id="menu.antiLoss">
        <source>Backup Address</source>
        <translation>防失联</translation>
    </message>
    <message id="menu.menu">
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message id="request.userNotLoggedIn">
        <source>User not logged in, please log in first.</source>
        <translation>用户未登录，请先登录</translation>
    </message>
    <message id="request.serviceException">
        <source>Service exception, please try again later.</source>
        <translation>服务异常，请稍后再试</translation>
    </message>
    <message id="request.networkRequestException">
        <source>Network request error, please check your connection.</source>
        <translation>网络请求出错，请检查网络连接</translation>
    </message>
    <message id="request.illegalRequest">
        <source>Invalid request, please retry.</source>
        <translation>网络无法连接，请稍后再试</translation>
    </message>
    <message id="request.systemException">
        <source>System exception, unable to proceed.</source>
        <translation>系统异常，无法继续</translation>
    </message>
    <message id="login.welcomeBack">
        <source>Welcome back</source>
        <translation>欢迎回来</translation>
    </message>
    <message id="login.startJourney">
        <source>Sign in to start your journey</source>
        <translation>登录开启您的旅程</translation>
    </message>
    <message id="login.emailLabel">
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message id="login.emailPlaceholder">
        <source>Enter your email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message id="login.passwordLabel">
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message id="login.invalidEmail">
        <source>Please enter a valid email address</source>
        <translation>请输入有效的邮箱地址</translation>
    </message>
    <message id="login.invalidPassword">
        <source>Incorrect username or password</source>
        <translation>账号或密码错误</translation>
    </message>
    <message id="login.rememberMe">
        <source>Remember me</source>
        <translation>记住我</translation>
    </message>
    <message id="login.forgotPassword">
        <source>Forgot password?</source>
        <translation>忘记密码？</translation>
    </message>
    <message id="login.loginButtonText">
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message id="login.noAccountQuestion">
        <source>Don't have an account?</source>
        <translation>还没有账号？</translation>
    </message>
    <message id="login.registerButtonText">
        <source>Sign up</source>
        <translation>注册</translation>
    </message>
    <message id="login.loginPromoText">
        <source>Login for faster access VPN and more content</source>
        <translation>登录VarcelVPN，解锁更多内容</translation>
    </message>
    <message id="register.pageTitle">
        <source>Register for Varcel, Unlock More Content</source>
        <translation>注册Varcel，解锁更多内容</translation>
    </message>
    <message id="register.reenterPasswordLabel">
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message id="register.reenterPasswordPlaceholder">
        <source>Re-enter Password</source>
        <translation>请再次输入密码</translation>
    </message>
    <message id="register.passwordMismatch">
        <source>Passwords Do Not Match</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message id="register.agreementConfirmation">
        <source>I Have Read and Agree to</source>
        <translation>我已阅读并同意</translation>
    </message>
    <message id="register.userAgreementRef">
        <source>T&amp;Cs</source>
        <translation>《用户协议》</translation>
    </message>
    <message id="register.privacyPolicyRef">
        <source>Privacy Policy</source>
        <translation>《隐私政策》</translation>
    </message>
    <message id="register.andText">
        <source>and</source>
        <translation>及</translation>
    </message>
    <message id="register.termsPrompt">
        <source>Please Check to Confirm You've Read and Agreed to the Terms</source>
        <translation>请勾选已阅读并同意相关条款</translation>
    </message>
    <message id="register.inviteCode">
        <source>Invite Code</source>
        <translation>邀请码</translation>
    </message>
    <message id="register.inviteCodeOptional">
        <source>Invitation Code (Optional)</source>
        <translation>邀请码（选填）</translation>
    </message>
    <message id="forgot.sendSuccess">
        <source>Sent Successfully</source>
        <translation>发送成功</translation>
    </message>
    <message id="forgot.changePassword">
        <source>Change Password</source>
        <translation>修改密码</translation>
    </message>
    <message id="forgot.forgotPasswordTitle">
        <source>Forgot Password</source>
        <translation>忘记密码</translation>
    </message>
    <message id="forgot.resetPassword">
        <source>Reset Password</source>
        <translation>重置密码</translation>
    </message>
    <message id="forgot.v2bValidatorPasswordLength">
        <source>Please enter a valid password</source>
        <translation>请输入有效密码</translation>
    </message>
    <message id="forgot.v2bValidatorEmailLength">
        <source>Please enter a valid email address</source>
        <translation> 请输入有效邮箱</translation>
    </message>
    <message id="index.clipboardSuccess">
        <source>Copied to Clipboard</source>
        <translation>已复制到剪贴板</translation>
    </message>
    <message id="index.profileEntryPoint">
        <source>Subscription Details</source>
        <translation>订阅详情</translation>
    </message>
    <message id="index.subscribeNow">
        <source>Renew Now</source>
        <translation>立即续费</translation>
    </message>
    <message id="index.packageExpired">
        <source>Package Expired,</source>
        <translation>套餐已过期,</translation>
    </message>
    <message id="index.packageExpiresIn">
        <source>Package Expires In</source>
        <translation>套餐将在</translation>
    </message>
    <message id="index.daysLeft">
        <source>%1 Left</source>
        <translation>%1后过期</translation>
    </message>
    <message id="index.days">
        <source>Days</source>
        <translation>天</translation>
    </message>
    <message id="index.hours">
        <source>Hours</source>
        <translation>小时</translation>
    </message>
    <message id="index.minutes">
        <source>Minutes</source>
        <translation>分钟</translation>
    </message>
    <message id="index.expired">
        <source>Expired</source>
        <translation>已过期</translation>
    </message>
    <message id="index.longTerm">
        <source>Valid Long-Term</source>
        <translation>长期有效</translation>
    </message>
    <message id="index.expiredSubscription">
        <source>Package expired</source>
        <translation>过期套餐</translation>
    </message>
    <message id="subscriptionStore.changePackageCaution">
        <source>Changing subscription will override the current one, please purchase with caution.</source>
        <translation>更换订阅将覆盖当前订阅，请谨慎购买。</translation>
    </message>
    <message id="subscriptionStore.packageChangeAlert">
        <source>Subscription Change Reminder</source>
        <translation>订阅变更提醒</translation>
    </message>
    <message id="subscriptionStore.packageChangeNotice">
        <source>Please note, changing subscription types will replace your current plan.
The remaining balance of your current plan will be refunded to your account proportionally,
usable for your next purchase.</source>
        <translation>请注意，更改订阅类型将替换您当前的套餐。
您当前套餐的剩余余额将按比例退还到您的账户，
可用于您的下次购买。</translation>
    </message>
    <message id="subscriptionStore.unlockFeatures">
        <source>Unlock All Features</source>
        <translation>解锁全部功能</translation>
    </message>
    <message id="subscriptionStore.fullAccessInfo">
        <source>Get full access to every server and feature</source>
        <translation>畅享所有服务器与功能</translation>
    </message>
    <message id="subscriptionStore.speedClaim">
        <source>Fast and Stable Connections</source>
        <translation>快速稳定的连接</translation>
    </message>
    <message id="subscriptionStore.optimizedAlgorithm">
        <source>Optimized routing picks the best line for you</source>
        <translation>优化的路由算法为您选择最佳线路</translation>
    </message>
    <message id="subscriptionStore.enhanceSecurity">
        <source>Enhanced Security</source>
        <translation>增强安全性</translation>
    </message>
    <message id="subscriptionStore.privacyProtection">
        <source>Your privacy stays protected</source>
        <translation>全面保护您的隐私</translation>
    </message>
    <message id="subscriptionStore.upgradePrompt">
        <source>Upgrade your plan to enjoy more</source>
        <translation>升级套餐，畅享更多</translation>
    </message>
    <message id="subscriptionStore.additionalContentUnlock">
        <source>Unlock more content with a plan</source>
        <translation>订购套餐，解锁更多内容</translation>
    </message>
    <message id="subscriptionStore.walls">
        <source>Choose Your Plan</source>
        <translation>选择套餐</translation>
    </message>
    <message id="subscriptionStore.wallsSubTitle">
        <source>Pick the plan that suits you best</source>
        <translation>选择最适合您的套餐</translation>
    </message>
    <message id="subscriptionStore.payment">
        <source>Pay</source>
        <translation>支付</translation>
    </message>
    <message id="subscriptionStore.month">
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message id="subscriptionStore.current">
        <source>Current</source>
        <translation>当前</translation>
    </message>
    <message id="subscriptionStore.detail">
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message id="subscriptionStore.notOnSale">
        <source>This plan is not on sale at the moment.</source>
        <translation>该套餐暂未开放购买。</translation>
    </message>
    <message id="subscriptionStore.backToStore">
        <source>Back to Plans</source>
        <translation>返回套餐列表</translation>
    </message>
    <message id="verificationWidget.verificationCode">
        <source>Verification Code</source>
        <translation>验证码</translation>
    </message>
    <message id="verificationWidget.verificationCodePlaceholder">
        <source>Enter Verification Code</source>
        <translation>请输入验证码</translation>
    </message>
    <message id="verificationWidget.verificationCodeResend">
        <source>Resend Verification Code</source>
        <translation>重新发送</translation>
    </message>
    <message id="verificationWidget.verificationCodeSent">
        <source>Sent</source>
        <translation>发送</translation>
    </message>
    <message id="verificationWidget.verificationCodeSentToTime">
        <source>s</source>
        <translation>秒</translation>
    </message>
    <message id="verificationWidget.verificationCodeSentToEmail">
        <source>Verification code sent to email</source>
        <translation>验证码已发送至邮箱</translation>
    </message>
    <message id="verificationWidget.verificationCodeSendError">
        <source>An error occurred while sending, please try again later</source>
        <translation>发送验证码时出错，请稍后重试</translation>
    </message>
    <message id="verificationWidget.verificationCodeSendErrorPlaceholder">
        <source>Verification code sending failed, please retry.</source>
        <translation>验证码发送失败，请重试。</translation>
    </message>
    <message id="userProfile.aboutUs">
        <source>About Us</source>
        <translation>关于我们</translation>
    </message>
    <message id="userProfile.privacyPolicy">
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message id="userProfile.learnMorePrivacy">
        <source>Learn how we protect your privacy</source>
        <translation>了解我们如何保护您的隐私</translation>
    </message>
    <message id="userProfile.termsOfService">
        <source>Terms of Service</source>
        <translation>服务条款</translation>
    </message>
    <message id="userProfile.learnMoreTerms">
        <source>Read the terms of using our service</source>
        <translation>阅读服务使用条款</translation>
    </message>
    <message id="userProfile.followTelegramChannel">
        <source>Follow Our Telegram Channel</source>
        <translation>关注我们的 Telegram 频道</translation>
    </message>
    <message id="userProfile.followForAssistance">
        <source>Follow for news and updates</source>
        <translation>关注获取最新动态</translation>
    </message>
    <message id="userProfile.joinTelegramGroup">
        <source>Join Our Telegram Group</source>
        <translation>加入我们的 Telegram 群组</translation>
    </message>
    <message id="userProfile.joinForHelp">
        <source>Join for help and discussion</source>
        <translation>加入获取帮助与交流</translation>
    </message>
    <message id="userProfile.orderDetails">
        <source>Order Details</source>
        <translation>订单详情</translation>
    </message>
    <message id="userProfile.selectOrder">
        <source>Select an Order</source>
        <translation>选择订单</translation>
    </message>
    <message id="userProfile.expiration">
        <source>Expires</source>
        <translation>到期</translation>
    </message>
    <message id="userProfile.duration">
        <source>Days</source>
        <translation>天</translation>
    </message>
    <message id="userProfile.logout">
        <source>Log Out</source>
        <translation>退出登录</translation>
    </message>
    <message id="userProfile.subscriptionExpiration">
        <source>Subscription Expiration</source>
        <translation>订阅到期时间</translation>
    </message>
    <message id="userProfile.myOrders">
        <source>My Orders</source>
        <translation>我的订单</translation>
    </message>
    <message id="userProfile.orders">
        <source>Orders</source>
        <translation>订单</translation>
    </message>
    <message id="userProfile.unpaidCompletedOrders">
        <source>Unpaid and completed orders</source>
        <translation>未支付与已完成的订单</translation>
    </message>
    <message id="userProfile.referFriend">
        <source>Refer to a Friend</source>
        <translation>推荐给朋友</translation>
    </message>
    <message id="userProfile.tellFriends">
        <source>Tell Your Friends About Varcel</source>
        <translation>告诉你的朋友们关于Varcel</translation>
    </message>
    <message id="userProfile.shareLinkCopied">
        <source>Share link copied</source>
        <translation>分享链接已复制</translation>
    </message>
    <message id="userProfile.bonusDaysOnFriendSignup">
        <source>Earn bonus days when a friend signs up</source>
        <translation>好友注册即可获得奖励天数</translation>
    </message>
    <message id="userProfile.aboutVarcel">
        <source>About Varcel</source>
        <translation>关于Varcel</translation>
    </message>
    <message id="userProfile.policyAndOthers">
        <source>Policies and More</source>
        <translation>政策及其他</translation>
    </message>
    <message id="userProfile.changePasswordOld">
        <source>Current Password</source>
        <translation>旧密码</translation>
    </message>
    <message id="userProfile.changePasswordNew">
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message id="userProfile.changePasswordConfirm">
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message id="userProfile.changePasswordPromptConfirmError">
        <source>Passwords do not match</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message id="userProfile.personalSettings">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="userProfile.changePasswordPrompt">
        <source>Enter your current password and a new one</source>
        <translation>请输入旧密码和新密码</translation>
    </message>
    <message id="recommend.recommend">
        <source>Invitation Code</source>
        <translation>邀请码</translation>
    </message>
    <message id="recommend.recommendTime">
        <source>Creation Time</source>
        <translation>创建时间</translation>
    </message>
    <message id="recommend.featurePaused">
        <source>Feature Suspended</source>
        <translation>功能已暂停</translation>
    </message>
    <message id="recommend.commissionWithdrawal">
        <source>Withdrawal</source>
        <translation>提现</translation>
    </message>
    <message id="recommend.commissionTransfer">
        <source>Transfer</source>
        <translation>划转</translation>
    </message>
    <message id="recommend.registrationsCount">
        <source>Registrations</source>
        <translation>注册人数</translation>
    </message>
    <message id="recommend.people">
        <source>People</source>
        <translation>人</translation>
    </message>
    <message id="recommend.successfulInvitations">
        <source>Successful Invites</source>
        <translation>成功邀请</translation>
    </message>
    <message id="recommend.pendingApproval">
        <source>Pending</source>
        <translation>确认中佣金</translation>
    </message>
    <message id="recommend.underReview">
        <source>Under Review</source>
        <translation>正在审核</translation>
    </message>
    <message id="recommend.avail">
        <source>Avail</source>
        <translation>可用</translation>
    </message>
    <message id="recommend.availableCommission">
        <source>Available Funds</source>
        <translation>可用佣金</translation>
    </message>
    <message id="recommend.withdrawalAccount">
        <source>Withdrawal Account</source>
        <translation>提现账号</translation>
    </message>
    <message id="recommend.enterWithdrawalAccount">
        <source>Enter Withdrawal Account</source>
        <translation>请输入提现账号</translation>
    </message>
    <message id="recommend.transferAmountInput">
        <source>Enter Transfer Amount</source>
        <translation>请输入划转金额</translation>
    </message>
    <message id="recommend.transferAmount">
        <source>Transfer Amount</source>
        <translation>划转金额</translation>
    </message>
    <message id="recommend.currentBalance">
        <source>Current Balance</source>
        <translation>当前余额</translation>
    </message>
    <message id="recommend.dividendRatio">
        <source>Dividend Payout Ratio</source>
        <translation>佣金比例</translation>
    </message>
    <message id="recommend.selectWithdrawalMethod">
        <source>Select Withdrawal Method</source>
        <translation>选择提现方式</translation>
    </message>
    <message id="recommend.commissionList">
        <source>Commission List</source>
        <translation>佣金记录</translation>
    </message>
    <message id="recommend.orderNumber">
        <source>Order Number</source>
        <translation>订单号</translation>
    </message>
    <message id="recommend.orderAmount">
        <source>Order Amount</source>
        <translation>订单金额</translation>
    </message>
    <message id="recommend.dividendAmount">
        <source>Dividend Amount</source>
        <translation>佣金金额</translation>
    </message>
    <message id="recommend.withdrawalHistory">
        <source>Withdrawal History</source>
        <translation>提现记录</translation>
    </message>
    <message id="recommend.createReferralCode">
        <source>Create Referral Code</source>
        <translation>生成邀请码</translation>
    </message>
    <message id="recommend.distributionLevelWithVar ">
        <source>Tier-3</source>
        <translation>三级分销</translation>
    </message>
    <message id="recommend.account">
        <source>Account</source>
        <translation>账户</translation>
    </message>
</context>
</TS>
