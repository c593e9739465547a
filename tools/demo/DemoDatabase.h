#pragma once
// Builds a program folder the station can start on: Database.Ini pointing at the SQLite server
// folder "DB" with a small hotel in the company database and the set-up database DARVOSETUP.
// The same options always give the same rows, so tests can rely on the facts below.

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

struct DemoOptions
{
    // Guests in the hotel's history; about two thirds are in house (at most 99 rooms full).
    int guests = 60;
    // When 4 or more: exactly this many in-house guests with cards, the fixed ones among them,
    // each stay in a room of its own (rooms numbered on from 1001 once the small hotel's are
    // full), and `guests` more who have departed. A large hotel for benchmarks.
    int inHouseWithCards = 0;
    // The business date in PTARIH; invalid means today (sys::Clock).
    QDate businessDate;
    QString companyDatabase = QStringLiteral("OTEL");
    // The framework tables every company database of the product family carries (FORMLAR,
    // FORMDETAY, MESAJ, REHBER...), as the station's own schema describes them.
    bool frameworkTables = false;
};

class DemoDatabase
{
public:
    // Fixed rows every demo database holds (before the generated ones):
    // stay 1001, room "101", in house: Ahmet Yılmaz card "100001", Ayşe Yılmaz card "100002";
    // stay 1002, room "102", in house: Şükrü Çağlar card "100003";
    // stay 1003, room "103", in house: Liam O'Brien card "100004";
    // stay 1004, room "104", in house: Zeynep Kaya without a card;
    // stay 1005, room "105", departed: Mehmet Demir card "100005".
    // Arrivals of the fixed in-house stays are the business date minus 2 days, departures plus 3.
    // Users: the group "GENEL" and the user "DEMO" (password "1234", level 7, language "TR").
    static constexpr int FixedInHouseStays = 4;
    static constexpr int FixedInHouseCards = 4;

    // Makes `programFolder` (created when missing) a demo program folder; existing database
    // files there are replaced. Throws db::Error or std::runtime_error on failure.
    static void create(const QString &programFolder, const DemoOptions &options = {});

    // The tables and rows of a company database, on an open connection.
    static void fillCompanyDatabase(db::Connection &connection, const DemoOptions &options);
    // Every table of DARVOSETUP, as the station's set-up services make it, with the language
    // codes and the company list.
    static void fillSetupDatabase(db::Connection &connection, const QString &companyDatabase);
    // The reporting tool's demo reports in the set-up database.
    static void addDemoReports(db::Connection &setup);
    // Database.Ini of a program folder using the SQLite server folder "DB".
    static void writeDatabaseIni(const QString &programFolder, const QString &companyDatabase);
};
