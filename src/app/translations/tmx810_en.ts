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
    <message>
        <source>无法连接 (服务器未应答或拒绝连接)</source>
        <translation>cannot connect (the server does not answer or refuses)</translation>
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
    <name>tools::ApplyProfileDialog</name>
    <message>
        <source>应用模块配置</source>
        <translation>Apply Module Profile</translation>
    </message>
    <message>
        <source>未选择文件</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>选择文件…</source>
        <translation>Choose File…</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>应用的结果</source>
        <translation>The outcome of the apply</translation>
    </message>
    <message>
        <source>无法读取 %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1%2: %3; 未发送任何数据</source>
        <translation>%1%2: %3; nothing was sent</translation>
    </message>
    <message>
        <source>%1: %2 超出说明书的范围 -12.8 至 12.7 ℃; 未发送任何数据</source>
        <translation>%1: %2 is outside the documented range -12.8 to 12.7 ℃; nothing was sent</translation>
    </message>
    <message>
        <source>将写入所示的值, 每个值写入后读回检查</source>
        <translation>Apply writes the values shown and reads each back to check it</translation>
    </message>
    <message>
        <source>无法读取模块 (%1); 应用时逐项写入并读回</source>
        <translation>Cannot read the module (%1); Apply writes each value and reads it back</translation>
    </message>
    <message>
        <source>已读取模块; 应用时写入所示的值, 每个值写入后读回检查</source>
        <translation>Module read; Apply writes the values shown and reads each back to check it</translation>
    </message>
    <message>
        <source>站地址与通讯参数不变</source>
        <translation>Station and line settings unchanged</translation>
    </message>
    <message>
        <source>将更改 %1: 模块将重新启动, 并在新设置下查找</source>
        <translation>Changes %1: the module restarts and is looked for at the new settings</translation>
    </message>
    <message>
        <source>
通道的值与模块相同</source>
        <translation>
The channels&apos; values are the module&apos;s</translation>
    </message>
    <message>
        <source>
与模块不同: </source>
        <translation>
Differing from the module: </translation>
    </message>
    <message>
        <source>将更改 %1。
模块将重新启动, 并在新设置下查找; 串口面板随后改用新设置。
是否继续?</source>
        <translation>Changes %1.
The module restarts and is looked for at the new settings; the main window then uses them.
Continue?</translation>
    </message>
    <message>
        <source>未应用: 未发送任何数据</source>
        <translation>Not applied: nothing was sent</translation>
    </message>
    <message>
        <source>正在应用…</source>
        <translation>Applying…</translation>
    </message>
    <message>
        <source>应用已取消; </source>
        <translation>Apply cancelled; </translation>
    </message>
    <message>
        <source>已应用</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>应用未完成</source>
        <translation>Apply incomplete</translation>
    </message>
    <message>
        <source>应用未完成: 找不到模块, 最后见于 %1</source>
        <translation>Apply incomplete: module not found; last seen at %1</translation>
    </message>
    <message>
        <source>; 串口面板已改用 %1</source>
        <translation>; the main window now uses %1</translation>
    </message>
</context>
<context>
    <name>tools::CalibrationDialog</name>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>参考 (℃)</source>
        <translation>Reference (℃)</translation>
    </message>
    <message>
        <source>读数 (℃)</source>
        <translation>Reading (℃)</translation>
    </message>
    <message>
        <source>标定前 (℃)</source>
        <translation>Before (℃)</translation>
    </message>
    <message>
        <source>原偏移 (℃)</source>
        <translation>Old offset (℃)</translation>
    </message>
    <message>
        <source>新偏移 (℃)</source>
        <translation>New offset (℃)</translation>
    </message>
    <message>
        <source>标定后 (℃)</source>
        <translation>After (℃)</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>已标定</source>
        <translation>Calibrated</translation>
    </message>
    <message>
        <source>传感器故障</source>
        <translation>Sensor fault</translation>
    </message>
    <message>
        <source>读数不稳定</source>
        <translation>Not stable</translation>
    </message>
    <message>
        <source>已拒绝</source>
        <translation>Refused</translation>
    </message>
    <message>
        <source>无法写入</source>
        <translation>Not writable</translation>
    </message>
    <message>
        <source>未达参考值</source>
        <translation>Off target</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>第 1 步, 共 3 步: 通道与参考温度</source>
        <translation>Step 1 of 3: channels and reference temperature</translation>
    </message>
    <message>
        <source>第 2 步, 共 3 步: 稳定判据与修正限值</source>
        <translation>Step 2 of 3: stability and correction limit</translation>
    </message>
    <message>
        <source>第 3 步, 共 3 步: 标定</source>
        <translation>Step 3 of 3: calibration</translation>
    </message>
    <message>
        <source>站地址 0 为广播地址: 总线上的每个模块都会写入新偏移, 它们的回复互相冲突。请在站地址框中填入要标定的模块自己的站地址 (1 至 247)。</source>
        <translation>Station 0 is the broadcast address: every module on the bus would take the new offsets, and their replies would collide. Enter the station address of the module to calibrate (1 to 247) in the main window&apos;s station box.</translation>
    </message>
    <message>
        <source>标定助手</source>
        <translation>Calibration Assistant</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>开始标定</source>
        <translation>Start Calibration</translation>
    </message>
    <message>
        <source>将热电偶置于已知温度 (冰水浴、温度校准器), 选择要标定的通道并输入参考温度。</source>
        <translation>Put the thermocouples at a known temperature (ice bath, temperature calibrator), choose the channels to calibrate and enter the reference temperature.</translation>
    </message>
    <message>
        <source>参考温度:</source>
        <translation>Reference:</translation>
    </message>
    <message>
        <source>各通道分别设定参考温度</source>
        <translation>A reference for each channel</translation>
    </message>
    <message>
        <source>每个通道读取到最近若干次读数的波动不超过允许值时为稳定, 取其平均值计算偏移; 修正量超过最大修正时不写入: 更可能是类型选错或接线有误。</source>
        <translation>A channel is stable once its latest readings spread no wider than allowed; their mean gives the offset. A correction beyond the maximum is not written: a wrong type or wiring is more likely.</translation>
    </message>
    <message>
        <source>稳定读数个数:</source>
        <translation>Stable readings:</translation>
    </message>
    <message>
        <source>允许波动:</source>
        <translation>Allowed spread:</translation>
    </message>
    <message>
        <source>读数间隔:</source>
        <translation>Reading interval:</translation>
    </message>
    <message>
        <source>最长等待:</source>
        <translation>Longest wait:</translation>
    </message>
    <message>
        <source>最大修正:</source>
        <translation>Maximum correction:</translation>
    </message>
    <message>
        <source>超过最大修正, 或新偏移超出说明书的范围 -12.8 至 12.7 ℃ 时仍然写入 (强制)</source>
        <translation>Write even beyond the maximum correction, or with a new offset outside the documented range -12.8 to 12.7 ℃ (force)</translation>
    </message>
    <message>
        <source>按“开始标定”后: 读取各通道直到稳定, 计算并写入偏移, 读回检查, 再读取直到稳定以检查结果。在此之前不会写入任何数据。</source>
        <translation>Start Calibration reads each channel until stable, calculates and writes its offset, reads it back, and reads again until stable to check the result. Nothing is written before.</translation>
    </message>
    <message>
        <source>请至少选择一个通道</source>
        <translation>Choose at least one channel</translation>
    </message>
    <message>
        <source>模块: 站地址 %1, %2 (%3)
参考温度: %4
稳定: 最近 %5 次读数波动不超过 %6 ℃, 间隔 %7 s, 最长等待 %8 s; 最大修正 %9 ℃%10</source>
        <translation>Module: station %1 at %2 (%3)
Reference: %4
Stable: the latest %5 readings within %6 ℃, every %7 s, waiting at most %8 s; maximum correction %9 ℃%10</translation>
    </message>
    <message>
        <source> (超过时强制写入)</source>
        <translation> (forced beyond it)</translation>
    </message>
    <message>
        <source>正在等待读数稳定…</source>
        <translation>Waiting for the readings to settle…</translation>
    </message>
    <message>
        <source>故障</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>第 %1 次读数, 正在等待读数稳定, 最多还等 %2 s
最新读数 (℃): %3</source>
        <translation>Reading %1, waiting for the readings to settle, at most %2 s more
Latest readings (℃): %3</translation>
    </message>
    <message>
        <source>已写入, 检查中</source>
        <translation>Written, checking</translation>
    </message>
    <message>
        <source>标定已取消</source>
        <translation>Calibration cancelled</translation>
    </message>
    <message>
        <source>; 已写入的新偏移保留在模块中</source>
        <translation>; the new offsets written stay in the module</translation>
    </message>
    <message>
        <source>标定结束: </source>
        <translation>Calibration finished: </translation>
    </message>
</context>
<context>
    <name>tools::CommissionTexts</name>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备响应失败</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>须为 K J R S T E B N 之一</source>
        <translation>must be one of K J R S T E B N</translation>
    </message>
    <message>
        <source>须为 -3276.8 至 3276.7 的度数, 最多一位小数</source>
        <translation>must be degrees from -3276.8 to 3276.7, with one decimal at most</translation>
    </message>
    <message>
        <source>须为 1 至 247 的整数</source>
        <translation>must be a whole number from 1 to 247</translation>
    </message>
    <message>
        <source>须为 1200 2400 4800 9600 19200 38400 56000 57600 115200 之一</source>
        <translation>must be one of 1200 2400 4800 9600 19200 38400 56000 57600 115200</translation>
    </message>
    <message>
        <source>须为 none、odd 或 even</source>
        <translation>must be none, odd or even</translation>
    </message>
    <message>
        <source>须为 1、1.5 或 2</source>
        <translation>must be 1, 1.5 or 2</translation>
    </message>
    <message>
        <source>须为 0 至 65535 的整数</source>
        <translation>must be a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>; 模块已保存 %1, 下次上电时生效</source>
        <translation>; the module holds %1 and takes it at its next power-up</translation>
    </message>
    <message>
        <source>; 此前已写入并读回: %1</source>
        <translation>; written and verified before: %1</translation>
    </message>
    <message>
        <source>模块拒绝写入 %1: %2</source>
        <translation>The module refused the write of %1: %2</translation>
    </message>
    <message>
        <source>写入 %1, 读回 %2</source>
        <translation>Wrote %1, read back %2</translation>
    </message>
    <message>
        <source>写入 %1 后%2; </source>
        <translation>%2 after the write of %1; </translation>
    </message>
    <message>
        <source>读回: %1</source>
        <translation>read back: %1</translation>
    </message>
    <message>
        <source>读回也失败, 模块中的值未知</source>
        <translation>the read-back failed too: what the module holds is not known</translation>
    </message>
    <message>
        <source>模块无回复</source>
        <translation>No reply from the module</translation>
    </message>
    <message>
        <source>模块的回复有误</source>
        <translation>Bad reply from the module</translation>
    </message>
    <message>
        <source>模块拒绝了请求: %1 (异常码 %2)</source>
        <translation>The module refused the request: %1 (exception %2)</translation>
    </message>
    <message>
        <source>读回的值与写入的不同</source>
        <translation>The value read back differs from the one written</translation>
    </message>
    <message>
        <source>网络连接已断开</source>
        <translation>The network connection was lost</translation>
    </message>
    <message>
        <source>站地址 %1, %2</source>
        <translation>station %1 at %2</translation>
    </message>
    <message>
        <source>CH%1 类型</source>
        <translation>CH%1 type</translation>
    </message>
    <message>
        <source>CH%1 偏移</source>
        <translation>CH%1 offset</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>station</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>代码 %1</source>
        <translation>code %1</translation>
    </message>
    <message>
        <source>不是模块配置文件: 没有 [tmx810-profile] 及其 version = 1</source>
        <translation>not a module profile: no [tmx810-profile] with version = 1</translation>
    </message>
    <message>
        <source>节名须写作 [名称]</source>
        <translation>a section is written [name]</translation>
    </message>
    <message>
        <source>未知的节 [%1]</source>
        <translation>unknown section [%1]</translation>
    </message>
    <message>
        <source>配置文件须以 [tmx810-profile] 开头</source>
        <translation>a profile begins with [tmx810-profile]</translation>
    </message>
    <message>
        <source>[tmx810-profile] 之后须先写 version = 1</source>
        <translation>[tmx810-profile] needs version = 1 first</translation>
    </message>
    <message>
        <source>[%1] 出现了两次</source>
        <translation>[%1] a second time</translation>
    </message>
    <message>
        <source>不是“键 = 值”的一行: &apos;%1&apos;</source>
        <translation>not a key = value line: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>[%1] 中的 %2 出现了两次</source>
        <translation>%2 a second time in [%1]</translation>
    </message>
    <message>
        <source>[%1] 中有未知的键 &apos;%2&apos;</source>
        <translation>unknown key &apos;%2&apos; in [%1]</translation>
    </message>
    <message>
        <source>不认识版本 %1; 本工具读取版本 1</source>
        <translation>version %1 is not known; this tool reads version 1</translation>
    </message>
    <message>
        <source>%1 的值 &apos;%2&apos; 无效: %3</source>
        <translation>%1: &apos;%2&apos; is not valid: %3</translation>
    </message>
    <message>
        <source>重新启动后 %1 ms 内在 %2 未找到模块</source>
        <translation>Not found at %2 within %1 ms after the restart</translation>
    </message>
    <message>
        <source>已写入并逐项读回检查</source>
        <translation>Applied and verified</translation>
    </message>
    <message>
        <source>已写入并逐项读回检查; 模块已重新启动, 在 %1 找到</source>
        <translation>Applied and verified; restarted and found at %1</translation>
    </message>
    <message>
        <source>; 未写入任何数据</source>
        <translation>; nothing was written</translation>
    </message>
    <message>
        <source>串口不支持 %1; 未写入任何数据</source>
        <translation>The port does not take %1; nothing was written</translation>
    </message>
    <message>
        <source>; 模块未重新启动, 仍在 %1</source>
        <translation>; not restarted; it answers at %1</translation>
    </message>
    <message>
        <source>在 %1 找到模块, 但读回失败: %2</source>
        <translation>Found at %1, but not read back there: %2</translation>
    </message>
    <message>
        <source>在 %1 找到模块, 但读回 %2</source>
        <translation>Found at %1, where it reads back %2</translation>
    </message>
    <message>
        <source>; 模块仍在原设置 %1</source>
        <translation>; it still answers at its old settings, %1</translation>
    </message>
    <message>
        <source>, 在原设置 %1 也未找到; 最后见于 %1</source>
        <translation>, nor at its old settings %1; last seen at %1</translation>
    </message>
    <message>
        <source>
已写入并读回: </source>
        <translation>
Written and verified: </translation>
    </message>
    <message>
        <source>
模块现在: </source>
        <translation>
The module answers at </translation>
    </message>
    <message>
        <source>传感器显示故障标记, 未标定</source>
        <translation>The sensor shows the fault mark: not calibrated</translation>
    </message>
    <message>
        <source>%1 s 内没有连续 %2 次读数的波动在 %3 以内</source>
        <translation>Not %2 readings in a row within %3 in %1 s</translation>
    </message>
    <message>
        <source>修正量 %1 超过最大修正 %2: 请检查类型和接线, 或选择强制写入</source>
        <translation>A correction of %1 is beyond the limit of %2: check the type and the wiring, or force it</translation>
    </message>
    <message>
        <source>新偏移 %1 超出说明书的范围 -12.8 至 12.7 ℃; 选择强制写入时仍然写入</source>
        <translation>The new offset %1 is outside the documented range -12.8 to 12.7 ℃; forcing writes it anyway</translation>
    </message>
    <message>
        <source>新偏移 %1 超出模块寄存器能保存的范围, 无法写入</source>
        <translation>The new offset %1 is beyond what the module&apos;s register holds: not written</translation>
    </message>
    <message>
        <source>新读数 %1 ℃ 与参考温度不符</source>
        <translation>The new reading %1 ℃ misses the reference</translation>
    </message>
    <message>
        <source>写入后读数未稳定</source>
        <translation>No stable reading after the write</translation>
    </message>
    <message>
        <source>新偏移已写入并读回; 之后的读数失败: </source>
        <translation>Offset written and read back; the new reading failed: </translation>
    </message>
</context>
<context>
    <name>tools::FileDialogs</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 file</translation>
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
    <name>tools::ProfileDialogs</name>
    <message>
        <source>模块配置 (*.ini);;所有文件 (*)</source>
        <translation>Module profiles (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>不变</source>
        <translation>unchanged</translation>
    </message>
    <message>
        <source>站地址与通讯参数</source>
        <translation>Station and Line Settings</translation>
    </message>
    <message>
        <source>站地址:</source>
        <translation>Station:</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>校验:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>停止位:</source>
        <translation>Stop bits:</translation>
    </message>
    <message>
        <source>识别码:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>保存时间:</source>
        <translation>Saved:</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>偏移 (℃)</source>
        <translation>Offset (℃)</translation>
    </message>
    <message>
        <source>应用模块配置</source>
        <translation>Apply Module Profile</translation>
    </message>
    <message>
        <source>保存模块配置</source>
        <translation>Save Module Profile</translation>
    </message>
</context>
<context>
    <name>tools::SaveProfileDialog</name>
    <message>
        <source>保存模块配置</source>
        <translation>Save Module Profile</translation>
    </message>
    <message>
        <source>读取模块</source>
        <translation>Read Module</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>模块: %1 (%2)</source>
        <translation>Module: %1 (%2)</translation>
    </message>
    <message>
        <source>正在读取…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>读取已取消</source>
        <translation>Reading cancelled</translation>
    </message>
    <message>
        <source>模块中的 %1 无法保存到配置文件; 未保存</source>
        <translation>The module&apos;s %1 cannot go into a profile; not saved</translation>
    </message>
    <message>
        <source>已读取站地址 %1 (识别码 %2); 可以保存</source>
        <translation>Read station %1 (ID %2); ready to save</translation>
    </message>
    <message>
        <source>无法写入 %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
</context>
<context>
    <name>tools::ScanDialog</name>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>识别码</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>%1 %2 站地址 %3</source>
        <translation>%1 %2 station %3</translation>
    </message>
    <message>
        <source>总线扫描</source>
        <translation>Bus Scan</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start Scan</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>串口面板改用所选模块的波特率、校验和停止位, 并填入其站地址</source>
        <translation>The main window takes the selected module&apos;s baud rate, parity, stop bits and station address</translation>
    </message>
    <message>
        <source>扫描范围</source>
        <translation>Scan Range</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>1-247, 或如 1,2,5-9</source>
        <translation>1-247, or a list such as 1,2,5-9</translation>
    </message>
    <message>
        <source>站地址:</source>
        <translation>Stations:</translation>
    </message>
    <message>
        <source>找到的模块</source>
        <translation>Modules Found</translation>
    </message>
    <message>
        <source>全部波特率</source>
        <translation>All Rates</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>校验:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>停止位:</source>
        <translation>Stop bits:</translation>
    </message>
    <message>
        <source>请至少选择一个波特率、一种校验和一种停止位</source>
        <translation>Choose at least one baud rate, one parity and one stop bits setting</translation>
    </message>
    <message>
        <source>站地址: 0 至 247, 或 1,2,5-9 这样的列表 (0 只能单独使用), 不是 &apos;%1&apos;</source>
        <translation>Stations: 0 to 247, or a list such as 1,2,5-9 (0 only on its own), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>正在扫描 %1: 第 %2 次探测, 共 %3 次</source>
        <translation>Scanning %1: probe %2 of %3</translation>
    </message>
    <message>
        <source>%1: 探测 %2 次, 找到 %3 个模块</source>
        <translation>%1: %2 probes, %3 modules found</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>Scan cancelled</translation>
    </message>
    <message>
        <source>扫描完成</source>
        <translation>Scan finished</translation>
    </message>
    <message>
        <source>; %1 次无效应答 (可能是其他校验的模块)</source>
        <translation>; %1 bad replies (perhaps from modules at another parity)</translation>
    </message>
    <message>
        <source>已使用 %1 站地址 %2</source>
        <translation>The main window now uses %1, station %2</translation>
    </message>
    <message>
        <source>%1 不是窗口打开的串口</source>
        <translation>%1 is not the port the main window has open</translation>
    </message>
    <message>
        <source>%1 不支持 %2</source>
        <translation>%1 does not take %2</translation>
    </message>
</context>
<context>
    <name>tools::ToolDialog</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在取消…</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>None</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>Even</translation>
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
