/*
 * Checks the model that shows a form's points data set as a six-column table: its column titles
 * and fields, its cells after a GPX file is opened, and how it follows the data set as it is
 * opened, closed and detached. Each test builds a form over a recording host and a model over the
 * form's dsPoints, and a Fatal model tester watches every change the model makes.
 */
#include "track/PointTableModel.h"

#include "TrackTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using tracktest::fixture;

// Members are built in declaration order, so form exists before the model that takes its dsPoints,
// and the tester attaches only once the model is complete.
class PointTable : public ::testing::Test {
protected:
    void open(const char *file) {
        form.XMLTransformProvider1.setXMLDataFile(fixture(file));
        form.OpenData();
    }
    // Empties and then closes the points and the track, undoing what open brought up; the model
    // then reads zero rows unless controls were disabled first.
    void closeRoute() {
        form.cdsPoints.emptyDataSet();
        form.cdsTrack.emptyDataSet();
        form.cdsPoints.close();
        form.cdsTrack.close();
    }
    QString cell(int row, int column) const {
        return model.data(model.index(row, column)).toString();
    }

    tracktest::ProgramFolder folder;
    tracktest::RecordingHost host;
    TFormData form{host};
    track::PointTableModel model{&form.dsPoints};
    // Fatal mode stops the test at the first broken model rule, such as a row count that disagrees
    // with the signals sent.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(PointTable, HasTheSixColumnsWithTheirTitles) {
    EXPECT_EQ(model.columnCount(), 6);
    QStringList titles, fields;
    for (int c = 0; c < model.columnCount(); ++c) {
        titles << model.headerData(c, Qt::Horizontal).toString();
        fields << track::PointTableModel::columnField(c);
    }
    EXPECT_EQ(titles, (QStringList{"Latitud", "Longitud", QStringLiteral("Elevación"), "DateTime",
                                   "Fecha", "Hora"}));
    EXPECT_EQ(fields, (QStringList{"lat", "lon", "ele", "time", "CalcDate", "CalcTime"}));
    // A replaced title is kept and returned by headerData for that column.
    EXPECT_TRUE(model.setHeaderData(5, Qt::Horizontal, QStringLiteral("Time")));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Time"));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST_F(PointTable, ShowsThePointsTextsAndFollowsOpenAndClose) {
    EXPECT_EQ(model.rowCount(), 0);
    open("gpx11.gpx");
    ASSERT_EQ(model.rowCount(), 4);
    const QStringList firstRow{cell(0, 0), cell(0, 1), cell(0, 2),
                               cell(0, 3), cell(0, 4), cell(0, 5)};
    EXPECT_EQ(firstRow, (QStringList{"41.385123", "2.173403", "1234.56", "2010-12-05T10:00:00Z",
                                     "2010-12-05", "10:00:00"}));
    // Not every point carries a derived date: the third point's Fecha cell reads as empty.
    EXPECT_EQ(cell(2, 4), QString());
    closeRoute();
    EXPECT_EQ(model.rowCount(), 0);
    open("gpx10.gpx");
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(PointTable, KeepsItsRowsWhileDetachedAndReadsVanishedRowsAsEmpty) {
    open("gpx11.gpx");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // With controls disabled on both sets, closing and reopening reach the model as no reset at
    // all, so it keeps its four rows and reads row 3, whose record no longer exists, as empty
    // text.
    form.cdsPoints.disableControls();
    form.cdsTrack.disableControls();
    closeRoute();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(cell(3, 0), QString());
    open("gpx10.gpx");
    EXPECT_EQ(resets.count(), 0);
    // Enabling controls again brings the model up to the newly opened file: two rows, with the
    // second point's elevation.
    form.cdsPoints.enableControls();
    form.cdsTrack.enableControls();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(1, 2), QStringLiteral("851.5"));
}

} // namespace
