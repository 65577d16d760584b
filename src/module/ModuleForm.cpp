/*
 * Holds the places and captions of the module area's frames, together with its two free-standing
 * buttons, as one constant table. ModuleControls hands out the same table on every call.
 */
#include "module/ModuleForm.h"

namespace {
constexpr double PanelPt = 10.5;

std::vector<ControlSpec> makeControls() {
    using K = ControlKind;
    // Each row gives kind, name, parent, caption, left, top, width, height and point size. An
    // empty parent places the control on the window itself, as for every row here.
    return {
        {K::Frame, "Frame15", "", "站地址", 6120, 960, 975, 810, PanelPt},
        {K::Button, "Command61", "", "复位通信参数", 7320, 1200, 1335, 495, 9},
        {K::Button, "Command59", "", "重启模块", 8760, 1080, 1335, 615},
        {K::Frame, "Frame3", "", "实时温度(℃)", 225, 2025, 2895, 4500, PanelPt},
        {K::Frame, "Frame2", "", "偏移值设置", 3240, 2025, 3135, 4500, PanelPt},
        {K::Frame, "Frame4", "", "传感器类型设置", 6480, 1980, 3630, 4545, PanelPt},
        {K::Frame, "Frame5", "", "站地址设置", 225, 6615, 2910, 855, PanelPt},
        {K::Frame, "Frame7", "", "波特率", 3240, 6615, 3135, 855, PanelPt},
        {K::Frame, "Frame6", "", "模块温度", 6435, 6615, 3375, 855, PanelPt},
        {K::Frame, "Frame11", "", "ID", 240, 7560, 2895, 810, PanelPt},
        {K::Frame, "Frame24", "", "停止位", 3240, 7560, 3135, 855, PanelPt},
        {K::Frame, "Frame23", "", "校验", 6480, 7560, 3375, 795, PanelPt},
    };
}
}  // namespace

const std::vector<ControlSpec>& ModuleControls() {
    // Filled on the first call, then kept until the program ends, so callers may hold the
    // reference.
    static const std::vector<ControlSpec> controls = makeControls();
    return controls;
}
