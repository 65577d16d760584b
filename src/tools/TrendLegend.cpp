/*
 * Builds a table with one row per curve: a checkable name and four figures. showStats() rewrites
 * the text of items the constructor made once, while ticking a name emits curveShownChanged().
 * Scroll bars are off, so the widget must be as large as its contents: fitColumns() sets the
 * widths, sizeHint() adds them up, and the layout has to ask again after each refit.
 */
#include "tools/TrendLegend.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPixmap>

#include "tools/TrendPlot.h"

namespace tools {

namespace {
QIcon Swatch(const QColor& colour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QTableWidgetItem* FigureItem() {
    auto* item = new QTableWidgetItem(TrendLegend::figure(std::nullopt));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}
}  // namespace

TrendLegend::TrendLegend(QWidget* parent) : QTableWidget(TrendCurves, 5, parent) {
    // The labels stand in the order of Column, whose values index the cells.
    setHorizontalHeaderLabels({tr("通道"), tr("当前 ℃"), tr("最小 ℃"), tr("最大 ℃"), tr("平均 ℃")});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int curve = 0; curve < TrendCurves; ++curve) {
        // The name is looked up in the context of tools::TrendSeries; tr() would search this
        // class's own.
        auto* name =
            new QTableWidgetItem(Swatch(TrendPlot::colour(curve)),
                                 QCoreApplication::translate("tools::TrendSeries", CurveName(curve)));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Checked);
        setItem(curve, Name, name);
        for (int column : {Live, Min, Max, Mean}) setItem(curve, column, FigureItem());
    }
    // Connected after the rows are filled, so building them emits nothing. showStats() changes
    // items too, hence the test for the Name column.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == Name) emit curveShownChanged(item->row(), item->checkState() == Qt::Checked);
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitColumns();
}

void TrendLegend::showStats(const TrendSeries& series) {
    for (int curve = 0; curve < TrendCurves; ++curve) {
        const TrendStats& stats = series.stats(curve);
        item(curve, Live)->setText(figure(stats.live));
        item(curve, Min)->setText(figure(stats.min));
        item(curve, Max)->setText(figure(stats.max));
        item(curve, Mean)->setText(figure(stats.mean));
    }
}

bool TrendLegend::curveShown(int curve) const { return item(curve, Name)->checkState() == Qt::Checked; }

QString TrendLegend::figure(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 1) : QStringLiteral("—");
}

// Figure columns wide enough for "-1000.0", so that they keep their width as the values change.
void TrendLegend::fitColumns() {
    resizeColumnsToContents();
    resizeRowsToContents();
    const int figureWidth = fontMetrics().horizontalAdvance(QStringLiteral("-1000.0")) + 12;
    // The wider of the two wins, so a heading longer than the sample figure is not cut off.
    for (int column : {Live, Min, Max, Mean})
        setColumnWidth(column, std::max(columnWidth(column), figureWidth));
    updateGeometry();
}

void TrendLegend::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    // A font that arrives after construction, as when the window is given the tool font, makes the
    // measured widths stale.
    if (event->type() == QEvent::FontChange) fitColumns();
}

// Every row and column, without scrolling.
QSize TrendLegend::sizeHint() const {
    int width = 2 * frameWidth();
    for (int column = 0; column < columnCount(); ++column) width += columnWidth(column);
    // The header's hint also serves before the table has been laid out, when its actual height is
    // not yet settled.
    int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height();
    for (int row = 0; row < rowCount(); ++row) height += rowHeight(row);
    return {width, height};
}

}  // namespace tools
