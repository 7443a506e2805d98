/*
 * Exercises TrackDataSet as a cursor over records. The cases cover a nested set that shows only
 * the records of its master's current record, and what open, close and empty do to the master and
 * the nested set. They also cover reading a closed set, how stored values are cut and kept,
 * calculated fields, a provider that fills the set on open, and observers that hear nothing while
 * controls are disabled. The NestedSets fixture links the sets before it fills them, and opens the
 * master before the nested set, which a nested set requires.
 */
#include "track/TrackDataSet.h"

#include "TrackTestSupport.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

namespace {

using track::FieldDef;
using track::FieldKind;
using track::TrackDataSet;

// A master with a nested set, filled by hand: two tracks with 2 and 3 points.
class NestedSets : public ::testing::Test {
protected:
    // Field 1 of the master is of kind DataSet with width 0; its records live in the points set
    // linked below.
    void SetUp() override {
        master.setFields(
            {{QStringLiteral("name"), 10}, {QStringLiteral("pts"), 0, FieldKind::DataSet}});
        points.setFields({{QStringLiteral("lat"), 6}});
        // Ties points to field 1 of master. This must come before fill, since each point appended
        // is kept under the master record appended last.
        points.setDataSetField(&master, 1);
        // Master A gets a1 and a2, master B gets b1, b2 and b3; appending works while both sets
        // are still closed.
        fill({"A", "B"}, {{"a1", "a2"}, {"b1", "b2", "b3"}});
        // The master opens first: opening the nested set under a closed master throws, as a later
        // case shows.
        master.open();
        points.open();
    }
    // Appends each master record and then its points, so every list of points lands under the
    // record just added; names needs at least as many entries as pointsOf.
    void fill(QStringList names, std::vector<QStringList> pointsOf) {
        for (size_t i = 0; i < pointsOf.size(); ++i) {
            master.appendRecord({names[static_cast<int>(i)]});
            for (const QString &p : pointsOf[i])
                points.appendRecord({p});
        }
    }
    // Walks the nested set from its first record to eof, collecting lat and leaving the set at
    // eof. The field is asked for as LAT, so the lookup ignores case.
    QStringList walk() {
        QStringList seen;
        for (points.first(); !points.eof(); points.next())
            seen << points.fieldByName(QStringLiteral("LAT"));
        return seen;
    }

    TrackDataSet master{QStringLiteral("master")};
    TrackDataSet points{QStringLiteral("points")};
};

TEST_F(NestedSets, ShowsThePointsOfTheCurrentMasterRecord) {
    EXPECT_EQ(walk(), (QStringList{"a1", "a2"}));
    // The nested set is at eof after walk; a further next there does not throw.
    points.next();
    master.next();
    EXPECT_EQ(points.recNo(), 0) << "moving the master puts the nested set on its first record";
    EXPECT_EQ(walk(), (QStringList{"b1", "b2", "b3"}));
    // Moving past B leaves the master at eof, where the nested set shows no records.
    master.next();
    EXPECT_TRUE(master.eof());
    EXPECT_EQ(points.recordCount(), 0);
    // nestedDataSet gives the set linked to the master's field 1.
    EXPECT_EQ(master.nestedDataSet(1), &points);
}

TEST_F(NestedSets, EmptyingTheNestedSetDropsOnlyTheCurrentRecordsPoints) {
    // Only the current master record, A, loses its points; B keeps its three, and going back to A
    // shows it empty.
    points.emptyDataSet();
    EXPECT_EQ(points.recordCount(), 0);
    master.next();
    EXPECT_EQ(walk(), (QStringList{"b1", "b2", "b3"}));
    master.first();
    EXPECT_EQ(points.recordCount(), 0);
}

TEST_F(NestedSets, ClosingAndEmptyingTheMasterTakesThePointsAlong) {
    // Emptying the master drops the stored points of every master record but leaves the nested set
    // open. storedRecordCount counts all points kept, recordCount only those of the current master
    // record.
    master.emptyDataSet();
    EXPECT_TRUE(points.active());
    EXPECT_EQ(points.storedRecordCount(), 0);

    // Filling still works with both sets open: C is appended and c1 lands under it.
    fill({"C"}, {{"c1"}});
    master.first();
    EXPECT_EQ(walk(), QStringList{"c1"});
    // Closing the master closes the nested set too and drops the records of both.
    master.close();
    EXPECT_FALSE(points.active());
    EXPECT_EQ(points.storedRecordCount(), 0);
    EXPECT_EQ(master.recordCount(), 0);
}

TEST_F(NestedSets, NestedSetKeepsItsRecordsWhenClosedAloneAndNeedsAnOpenMaster) {
    // Closed and reopened on its own, the nested set still holds A's points.
    points.close();
    points.open();
    EXPECT_EQ(walk(), (QStringList{"a1", "a2"}));
    points.close();
    master.close();
    // The error carries the master's name, not the nested set's, and the nested set stays closed.
    try {
        points.open();
        FAIL() << "opened under a closed master";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("master: Cannot perform this operation on a closed dataset"));
    }
    EXPECT_FALSE(points.active());
}

TEST(TrackDataSetCursor, ReadingAClosedSetFailsAsAReaderExpects) {
    // Records can be appended to a closed set, and eof reports true while it is closed. first,
    // next and fieldByName throw a platform::Exception whose message begins with the set's name.
    TrackDataSet set(QStringLiteral("cdsPoints"));
    set.setFields({{QStringLiteral("lat"), 18}});
    set.appendRecord({QStringLiteral("1")});
    EXPECT_TRUE(set.eof());
    try {
        set.first();
        FAIL() << "first() on a closed set";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("cdsPoints: Cannot perform this operation on a closed dataset"));
    }
    EXPECT_THROW(set.next(), platform::Exception);
    EXPECT_THROW(set.fieldByName(QStringLiteral("lat")), platform::Exception);
    set.open();
    set.first();
    EXPECT_EQ(set.fieldByName(QStringLiteral("lat")), QStringLiteral("1"));
    // Once the set is open, an unknown field name still throws.
    EXPECT_THROW(set.fieldByName(QStringLiteral("lon")), platform::Exception);
    set.next();
    EXPECT_TRUE(set.eof());
    // At eof, fieldText gives a null string instead of throwing.
    EXPECT_EQ(set.fieldText(0), QString());
}

TEST(TrackDataSetValues, AreCutToTheFieldWidthInCharactersNeverInsideOne) {
    // Width counts UTF-16 units, but a character of two units is kept or dropped whole. With width
    // 3, a and such a character fill exactly three units and x is cut; with width 2, only a is
    // left. Width 0 sets no limit. The invalid byte counts as one character, so the stored text is
    // the four characters of "bad ", that character, and " by", eight in all.
    const struct {
        int width;
        QByteArray value;
        QString stored;
    } cases[] = {
        {5, "1234.56", QStringLiteral("1234.")},
        {5, "12", QStringLiteral("12")},
        {4, "Ca\xc3\xb1\xc3\xb3n", QStringLiteral("Cañó")},                // 2-byte letters
        {3, "a\xf0\x9f\x8f\x94x", QString::fromUtf8("a\xf0\x9f\x8f\x94")}, // 2 UTF-16 units
        {2, "a\xf0\x9f\x8f\x94x", QStringLiteral("a")},
        {0, "no limit at all", QStringLiteral("no limit at all")},
        {8, "bad \xff byte", QString::fromUtf8("bad \xef\xbf\xbd by")},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh set; appendRecordUtf8 decodes the bytes before they are cut to
        // the width.
        TrackDataSet set;
        set.setFields({{QStringLiteral("f"), c.width}});
        set.appendRecordUtf8({c.value});
        EXPECT_EQ(set.value(0, 0), c.stored) << c.value.toStdString();
    }
}

// Values of every length around the steps of how a length is kept, side by side in records,
// read back whole, also after a value of an earlier record was set again.
TEST(TrackDataSetValues, KeepEveryLengthWholeBesideTheirNeighbours) {
    // Record r holds lengths[r] x's in field a and half as many y's in field b, so record 1 has
    // one x and an empty b.
    const int lengths[] = {0, 1, 127, 128, 129, 16383, 16384, 70000, 2097152};
    const auto text = [](int length, char c) { return QByteArray(length, c); };
    TrackDataSet set;
    // Width 0 on both fields means no cut, so even the longest value must come back whole.
    set.setFields({{QStringLiteral("a"), 0}, {QStringLiteral("b"), 0}});
    for (int length : lengths)
        set.appendRecordUtf8({text(length, 'x'), text(length / 2, 'y')});
    // Record 2's 129 x's are replaced by the shorter "again". Every later record, and record 2's
    // own field b, must read back unchanged.
    set.setValueUtf8(2, 0, "again");
    for (int r = 0; r < int(std::size(lengths)); ++r) {
        const QByteArray a = r == 2 ? QByteArray("again") : text(lengths[r], 'x');
        EXPECT_EQ(QByteArray(set.rawValue(r, 0)), a) << lengths[r];
        EXPECT_EQ(QByteArray(set.rawValue(r, 1)), text(lengths[r] / 2, 'y')) << lengths[r];
        // hasValue is false exactly where the stored value is empty: both fields of record 0 and
        // field b of record 1.
        EXPECT_EQ(set.hasValue(r, 0), !a.isEmpty()) << lengths[r];
        EXPECT_EQ(set.hasValue(r, 1), lengths[r] / 2 > 0) << lengths[r];
    }
    // The copy reads back record 7, 70000 x's, whole.
    const TrackDataSet copy(set);
    EXPECT_EQ(QByteArray(copy.rawValue(7, 0)), text(70000, 'x'));
}

// A reader keeps the first value it meets of a field; an empty one leaves room for the next.
TEST(TrackDataSetValues, SetIfEmptyKeepsTheFirstValueThatIsNotEmpty) {
    TrackDataSet set;
    // Field a is three characters wide, so the first value kept there is cut from "first" to
    // "fir".
    set.setFields({{QStringLiteral("a"), 3}, {QStringLiteral("b"), 0}});
    set.appendEmptyRecord();
    set.appendEmptyRecord();
    set.setValueUtf8IfEmpty(0, 0, "");
    set.setValueUtf8IfEmpty(0, 0, "first");
    // "second" is not stored, because field a already holds "fir".
    set.setValueUtf8IfEmpty(0, 0, "second");
    set.setValueUtf8IfEmpty(1, 1, "b1");
    set.setValueUtf8IfEmpty(1, 1, "b2");
    // A record or field that does not exist is ignored: no record is added, as the count of 2
    // shows.
    set.setValueUtf8IfEmpty(2, 0, "no such record");
    set.setValueUtf8IfEmpty(0, 2, "no such field");
    EXPECT_EQ(set.value(0, 0), QStringLiteral("fir"));
    EXPECT_FALSE(set.hasValue(0, 1));
    EXPECT_FALSE(set.hasValue(1, 0));
    EXPECT_EQ(set.value(1, 1), QStringLiteral("b1"));
    EXPECT_EQ(set.recordCount(), 2);
}

TEST(TrackDataSetValues, CalculatedFieldsStoreNothingAndShowTheirHandlersText) {
    TrackDataSet set;
    // Field 1 is the calculated field of this case: the text appended to it is not stored.
    set.setFields({{QStringLiteral("time"), 20},
                   {QStringLiteral("day"), 0, FieldKind::Date, true, true},
                   {QStringLiteral("ele"), 17}});
    // The getter receives the set and the record number; here it shows the first two characters of
    // field 0, so "2010" shows as "20".
    set.setGetText(1, [](const TrackDataSet &s, int record) { return s.value(record, 0).left(2); });
    set.appendRecord({QStringLiteral("2010"), QStringLiteral("ignored"), QStringLiteral("5")});
    EXPECT_EQ(set.value(0, 1), QString());
    EXPECT_EQ(set.displayText(0, 1), QStringLiteral("20"));
    // A field without a getter shows its stored value.
    EXPECT_EQ(set.displayText(0, 2), QStringLiteral("5"));
    // A record that does not exist shows a null string.
    EXPECT_EQ(set.displayText(7, 1), QString());

    // The copy keeps the stored values of the ordinary fields.
    const TrackDataSet copy(set);
    EXPECT_EQ(copy.value(0, 2), QStringLiteral("5"));
}

class CountingProvider : public track::RecordProvider {
public:
    // Appends a record before it may throw, so a failing call leaves behind a record that the set
    // has to drop.
    void provide(TrackDataSet &set) override {
        ++calls;
        set.appendRecord({QStringLiteral("x")});
        if (failAfterFirstRecord)
            throw std::runtime_error("broken");
    }
    int calls = 0;
    bool failAfterFirstRecord = false;
};

TEST(TrackDataSetProvider, FillsOnOpenOnceAndLeavesNothingWhenItFails) {
    CountingProvider provider;
    TrackDataSet set;
    set.setFields({{QStringLiteral("f"), 5}});
    set.setProvider(&provider);
    // A second open of an already open set does not call the provider again.
    set.open();
    set.open();
    EXPECT_EQ(provider.calls, 1);
    EXPECT_EQ(set.recordCount(), 1);

    set.close();
    provider.failAfterFirstRecord = true;
    // The provider's exception reaches the caller. The set stays closed, and the record appended
    // before the throw is gone.
    EXPECT_THROW(set.open(), std::runtime_error);
    EXPECT_FALSE(set.active());
    EXPECT_EQ(set.recordCount(), 0);
}

class CountingObserver : public track::DataSetObserver {
public:
    void onDataSetChanged(const TrackDataSet &) override { ++changes; }
    void onRecordChanged(const TrackDataSet &) override { ++moves; }
    int changes = 0;
    int moves = 0;
};

TEST_F(NestedSets, DetachedViewsHearNothingUntilAttachedAgain) {
    CountingObserver overPoints;
    // changes counts notices that the whole set changed; moves counts moves from one record to
    // another.
    points.addObserver(&overPoints);
    // With controls disabled on both sets, walking the points, moving the master and emptying the
    // nested set send nothing.
    points.disableControls();
    master.disableControls();
    for (points.first(); !points.eof(); points.next()) {
    }
    master.next();
    points.emptyDataSet();
    EXPECT_EQ(overPoints.changes + overPoints.moves, 0);
    // Enabling sends a single change for everything that was missed, not one per step, even though
    // the master is still disabled.
    points.enableControls();
    EXPECT_EQ(overPoints.changes, 1);
    master.enableControls();

    // A move of the master reaches the nested set's observer as a change of the set, not as a
    // move.
    master.first();
    EXPECT_EQ(overPoints.changes, 2) << "the master moved: the nested set shows other points";
    points.next();
    EXPECT_EQ(overPoints.moves, 1);
    // The observer is removed here because the fixture's sets outlive it.
    points.removeObserver(&overPoints);
}

} // namespace
