<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AppWindow</name>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>连续读取与趋势…</source>
        <translation>Continuous Reading and Trend…</translation>
    </message>
    <message>
        <source>总线扫描…</source>
        <translation>Bus Scan…</translation>
    </message>
    <message>
        <source>保存模块配置…</source>
        <translation>Save Module Profile…</translation>
    </message>
    <message>
        <source>应用模块配置…</source>
        <translation>Apply Module Profile…</translation>
    </message>
    <message>
        <source>标定助手…</source>
        <translation>Calibration Assistant…</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>语言 / Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>界面语言将在下次启动时改变。
The language changes at the next start.</source>
        <translation>The language changes at the next start.</translation>
    </message>
</context>
<context>
    <name>CommandLink</name>
    <message>
        <source>未采用: 没有等待回复的请求</source>
        <translation>Ignored: no request awaits a reply</translation>
    </message>
    <message>
        <source>线路回显: 适配器送回发送的字节, 回显已略去</source>
        <translation>Line echo: the adapter returns the bytes sent; the echo is dropped</translation>
    </message>
    <message>
        <source>总线冲突: 线路回显与发送不符, 应答未解码</source>
        <translation>Bus collision: the line echo differs from what was sent; reply not decoded</translation>
    </message>
    <message>
        <source>未采用: 帧过短</source>
        <translation>Ignored: frame too short</translation>
    </message>
    <message>
        <source>未采用: 帧过长</source>
        <translation>Ignored: frame too long</translation>
    </message>
    <message>
        <source>未采用: 校验错误</source>
        <translation>Ignored: bad CRC</translation>
    </message>
    <message>
        <source>未采用: 站地址不符</source>
        <translation>Ignored: wrong station address</translation>
    </message>
    <message>
        <source>未采用: 功能码不符</source>
        <translation>Ignored: wrong function code</translation>
    </message>
    <message>
        <source>未采用: 字节数不符</source>
        <translation>Ignored: wrong byte count</translation>
    </message>
    <message>
        <source>未采用: 回显不符</source>
        <translation>Ignored: echo mismatch</translation>
    </message>
    <message>
        <source>未采用: 总线冲突 (线路回显与发送不符)</source>
        <translation>Ignored: bus collision (the line echo differs from what was sent)</translation>
    </message>
    <message>
        <source>未采用</source>
        <translation>Ignored</translation>
    </message>
    <message>
        <source>发送: </source>
        <translation>Sent: </translation>
    </message>
    <message>
        <source>发送失败: </source>
        <translation>Send failed: </translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>The port is not open!</translation>
    </message>
    <message>
        <source>未收到回复: 站 %1, %2</source>
        <translation>No reply: station %1, %2</translation>
    </message>
</context>
<context>
    <name>ModuleTexts</name>
    <message>
        <source>站地址请输入-2147483648~2147483647之间的数字</source>
        <translation>Station address: enter a number from -2147483648 to 2147483647</translation>
    </message>
    <message>
        <source>站地址设置请输入0~65535之间的整数</source>
        <translation>New station address: enter a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>CH%1偏移值请输入-3276.8~3276.7之间的数字</source>
        <translation>CH%1 offset: enter a number from -3276.8 to 3276.7</translation>
    </message>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Choose an entry first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>复位成功</source>
        <translation>Reset done</translation>
    </message>
</context>
<context>
    <name>PanelLayout</name>
    <message>
        <source>读取%1</source>
        <translation>Read %1</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>设置范围为(-12.8~12.7)</source>
        <translation>Range -12.8 to 12.7</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址，广播请用0</source>
        <translation>Station address of the module to configure; 0 to broadcast</translation>
    </message>
    <message>
        <source>复位通信参数</source>
        <translation>Reset comms</translation>
    </message>
    <message>
        <source>在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1</source>
        <translation>Sent within 2 s of the module&apos;s power-up, resets baud rate, parity, stop bits and station address to 9600, 8 N 1, 1</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>传感器类型设置</source>
        <translation>Sensor type</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 is not supported</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>随机ID，会重复</source>
        <translation>Random ID; not unique</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC side does not support 1.5; test with 2.0 stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>不支持</source>
        <translation>n/a</translation>
    </message>
</context>
<context>
    <name>PortMap</name>
    <message>
        <source>节名须为 [Ports]</source>
        <translation>the section must be named [Ports]</translation>
    </message>
    <message>
        <source>端口名须为 COM1 到 COM%1, 不带前导零</source>
        <translation>the port name must be COM1 to COM%1, without leading zeros</translation>
    </message>
    <message>
        <source>没有设备路径</source>
        <translation>no device path</translation>
    </message>
    <message>
        <source>路径中的 ~ 不会展开, 请写完整路径</source>
        <translation>~ is not expanded in a path: write the full path</translation>
    </message>
    <message>
        <source>须为完整路径, 以 / 开头</source>
        <translation>must be a full path, beginning with /</translation>
    </message>
</context>
<context>
    <name>PortOptions</name>
    <message>
        <source>串口设置未使用: [Config] %1=%2: 须为 %3</source>
        <translation>Port setting not used: [Config] %1=%2: must be %3</translation>
    </message>
    <message>
        <source>auto, on 或 off</source>
        <translation>auto, on or off</translation>
    </message>
    <message>
        <source>on 或 off</source>
        <translation>on or off</translation>
    </message>
</context>
<context>
    <name>QtMessenger</name>
    <message>
        <source>温度测试仪数据读</source>
        <translation>Temperature Tester Data Reader</translation>
    </message>
</context>
<context>
    <name>SearchControl</name>
    <message>
        <source>COM-%1, 波特率 = %2</source>
        <translation>COM-%1, baud rate = %2</translation>
    </message>
    <message>
        <source>开始检测: </source>
        <translation>Probing: </translation>
    </message>
    <message>
        <source>完成检测: </source>
        <translation>Probed: </translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>收到: </source>
        <translation>Received: </translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Search finished!</translation>
    </message>
</context>
<context>
    <name>WindowTools</name>
    <message>
        <source>无法使用 %1: 串口不支持该设置</source>
        <translation>Cannot use %1: the port does not take these settings</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>TMX-810 调试软件</source>
        <translation>TMX-810 Configuration Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 is not supported</translation>
    </message>
    <message>
        <source>PC端停止位不支持1.5位</source>
        <translation>The PC side does not support 1.5 stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the port first</translation>
    </message>
    <message>
        <source>本软件不支持43000波特率</source>
        <translation>This software does not support 43000 baud</translation>
    </message>
    <message>
        <source>自动查找功能只能接一个设备</source>
        <translation>Automatic search works with one device only</translation>
    </message>
    <message>
        <source>8种热电偶类型可选择，</source>
        <translation>8 thermocouple types to choose from,</translation>
    </message>
    <message>
        <source>正负温测量，温度精确到一位小数点</source>
        <translation>Positive and negative temperatures, to one decimal place</translation>
    </message>
    <message>
        <source>设备不存在 (未插入?)</source>
        <translation>no such device (not plugged in?)</translation>
    </message>
    <message>
        <source>权限不足</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>已被占用</source>
        <translation>in use by another program</translation>
    </message>
    <message>
        <source>不支持该波特率</source>
        <translation>baud rate not supported</translation>
    </message>
    <message>
        <source>不支持该校验或停止位</source>
        <translation>parity or stop bits not supported</translation>
    </message>
    <message>
        <source>设备已断开</source>
        <translation>device disconnected</translation>
    </message>
    <message>
        <source>不支持 RS-485 方向控制</source>
        <translation>no RS-485 direction control</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source> (设备属于用户组 %1: 执行 sudo usermod -aG %1 $USER, 然后重新登录; 或安装 udev 规则 70-tmx810-serial.rules 后重新插拔适配器)</source>
        <translation> (the device belongs to group %1: run sudo usermod -aG %1 $USER, then log in again; or install the udev rule 70-tmx810-serial.rules and re-plug the adapter)</translation>
    </message>
    <message>
        <source>TMX-810 热电偶型 调试软件 </source>
        <translation>TMX-810 Thermocouple Configuration Tool </translation>
    </message>
    <message>
        <source>串口已断开: </source>
        <translation>Port disconnected: </translation>
    </message>
    <message>
        <source>串口已重新连接: </source>
        <translation>Port reconnected: </translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>串口设置未使用: </source>
        <translation>Port setting not used: </translation>
    </message>
    <message>
        <source>打开失败: </source>
        <translation>Open failed: </translation>
    </message>
    <message>
        <source>自动查找进行中</source>
        <translation>automatic search in progress</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>the port is not open</translation>
    </message>
    <message>
        <source>打开失败: 未选择串口</source>
        <translation>Open failed: no port chosen</translation>
    </message>
    <message>
        <source>串口设备不在: %1: 未插入, %2 为它保留</source>
        <translation>Port device absent: %1: not plugged in, %2 is kept for it</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>TMX-810温度变送模块调试软件 Korvanth</source>
        <translation>TMX-810 Temperature Transmitter Configuration Tool Korvanth</translation>
    </message>
</context>
<context>
    <name>tools::AboutBox</name>
    <message>
        <source>本程序; tmx810ctl 只用 Qt Core</source>
        <translation>this program; tmx810ctl uses Qt Core only</translation>
    </message>
    <message>
        <source>本程序与 tmx810ctl: 串口</source>
        <translation>this program and tmx810ctl: serial ports</translation>
    </message>
    <message>
        <source>tmx810ctl: 命令行参数</source>
        <translation>tmx810ctl: command-line arguments</translation>
    </message>
    <message>
        <source>tmx810ctl: JSON 输出</source>
        <translation>tmx810ctl: JSON output</translation>
    </message>
    <message>
        <source>虚拟模块 tmx810-sim (本程序不用)</source>
        <translation>the virtual module tmx810-sim (not this program)</translation>
    </message>
    <message>
        <source>随 Windows 提供</source>
        <translation>comes with Windows</translation>
    </message>
    <message>
        <source>Apache-2.0 或 GPL-3.0-or-later (附字体例外)</source>
        <translation>Apache-2.0 or GPL-3.0-or-later (with the font exception)</translation>
    </message>
    <message>
        <source>见该字体自己的许可证</source>
        <translation>see the font&apos;s own licence</translation>
    </message>
    <message>
        <source>(未指定)</source>
        <translation>(not given)</translation>
    </message>
    <message>
        <source>TMX-810 热电偶型 调试软件</source>
        <translation>TMX-810 Thermocouple Configuration Tool</translation>
    </message>
    <message>
        <source>版本 </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>构建设置</source>
        <translation>Build settings</translation>
    </message>
    <message>
        <source>构建类型:</source>
        <translation>Build type:</translation>
    </message>
    <message>
        <source>编译器:</source>
        <translation>Compiler:</translation>
    </message>
    <message>
        <source>目标系统:</source>
        <translation>Target system:</translation>
    </message>
    <message>
        <source>Qt 版本:</source>
        <translation>Qt version:</translation>
    </message>
    <message>
        <source>编译时 %1, 运行时 %2</source>
        <translation>%1 at build time, %2 at run time</translation>
    </message>
    <message>
        <source>厂家网址:</source>
        <translation>Maker&apos;s address:</translation>
    </message>
    <message>
        <source>重启代码:</source>
        <translation>Restart code:</translation>
    </message>
    <message>
        <source> (写入寄存器 0x0025)</source>
        <translation> (written to register 0x0025)</translation>
    </message>
    <message>
        <source>复位代码:</source>
        <translation>Reset code:</translation>
    </message>
    <message>
        <source> (写入寄存器 0x0109)</source>
        <translation> (written to register 0x0109)</translation>
    </message>
    <message>
        <source>库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>许可证</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>用于</source>
        <translation>Used by</translation>
    </message>
    <message>
        <source>字体 </source>
        <translation>Font </translation>
    </message>
    <message>
        <source>界面字体: 由系统提供, 不随本程序分发</source>
        <translation>the window&apos;s font: from the system, not shipped with this program</translation>
    </message>
    <message>
        <source>使用的库及其许可证</source>
        <translation>Libraries used and their licences</translation>
    </message>
    <message>
        <source>不使用 Qt Charts (在 Qt 6 中只以 GPL 提供): 趋势图由 QPainter 绘制。</source>
        <translation>No Qt Charts (GPL only in Qt 6): the trend is drawn with QPainter.</translation>
    </message>
    <message>
        <source>许可证全文: %1</source>
        <translation>Licence texts: %1</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tools::HelpWindow</name>
    <message>
        <source>使用说明</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>qrc:/tools/help/usage.html</source>
        <translation>qrc:/tools/help/usage_en.html</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tools::TrendLegend</name>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>当前 ℃</source>
        <translation>Now ℃</translation>
    </message>
    <message>
        <source>最小 ℃</source>
        <translation>Min ℃</translation>
    </message>
    <message>
        <source>最大 ℃</source>
        <translation>Max ℃</translation>
    </message>
    <message>
        <source>平均 ℃</source>
        <translation>Mean ℃</translation>
    </message>
</context>
<context>
    <name>tools::TrendPlot</name>
    <message>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>温度 (%1)</source>
        <translation>Temperature (%1)</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>tools::TrendPoller</name>
    <message>
        <source>站地址无效</source>
        <translation>the station address is not valid</translation>
    </message>
</context>
<context>
    <name>tools::TrendSeries</name>
    <message>
        <source>模块温度</source>
        <translation>Module</translation>
    </message>
</context>
<context>
    <name>tools::TrendSource</name>
    <message>
        <source>%1 站地址 %2 (%3)</source>
        <translation>%1 station %2 (%3)</translation>
    </message>
</context>
<context>
    <name>tools::TrendWindow</name>
    <message>
        <source>趋势-%1.csv</source>
        <translation>trend-%1.csv</translation>
    </message>
    <message>
        <source>连续读取与趋势</source>
        <translation>Continuous Reading and Trend</translation>
    </message>
    <message>
        <source>记录到 CSV 文件</source>
        <translation>Log to a CSV file</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>已停止：%1</source>
        <translation>Stopped: %1</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>跟随最新</source>
        <translation>Follow latest</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>读取间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>在监视窗口显示</source>
        <translation>Show in the traffic monitor</translation>
    </message>
    <message>
        <source>开始记录…</source>
        <translation>Start logging…</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop logging</translation>
    </message>
    <message>
        <source>未记录</source>
        <translation>Not logging</translation>
    </message>
    <message>
        <source>已记录到 %1</source>
        <translation>Logged to %1</translation>
    </message>
    <message>
        <source>无法开始：%1</source>
        <translation>Cannot start: %1</translation>
    </message>
    <message>
        <source>无法写入 %1，记录已停止：%2</source>
        <translation>Cannot write %1; logging stopped: %2</translation>
    </message>
    <message>
        <source>样本 %1&#x3000;超时 %2&#x3000;错误回复 %3&#x3000;跳过 %4</source>
        <translation>Samples %1   timeouts %2   bad replies %3   skipped %4</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>正在记录到 %1</source>
        <translation>Logging to %1</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>此串口设置下最短 %1 s</source>
        <translation>At these line settings, %1 s at the shortest</translation>
    </message>
    <message>
        <source>就绪：将读取 %1</source>
        <translation>Ready: will read %1</translation>
    </message>
    <message>
        <source>正在读取 %1，每 %2 s 一次</source>
        <translation>Reading %1 every %2 s</translation>
    </message>
    <message>
        <source>，实际平均每 %1 s 一次</source>
        <translation>, on average every %1 s</translation>
    </message>
    <message>
        <source>新的曲线，%1 的曲线已清除</source>
        <translation>new curves; those of %1 cleared</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
</context>
</TS>
