#pragma once
// The framework tables of every company database. Only tables whose layout this station's
// services define or read are carried; the others of the product family belong to its modules.

#include "data/DMSchema.h"

namespace db {
class Connection;
}

class TFDMSTDTABLO : public TSchemaModule
{
    Q_OBJECT
public:
    explicit TFDMSTDTABLO(QObject *parent = nullptr);
    static const QList<TSchemaTable> &Tables();

    // The pass table's standard list: its caption, its FORMLAR key and the fields a pass stored
    // from it needs.
    static QString PassListCaption() { return QStringLiteral("Giriş Çıkış Listeleri"); }
    static QString PassListForm() { return QStringLiteral("RESGIRISCIKIS"); }
    static QString PassRequiredFields() { return QStringLiteral("KNO,ODANO,GECISTURU,TARIH,"); }
    // Makes the pass list's FORMLAR row when the table has none, before the standard form would
    // make one from its design: the list shows passes and takes none in its grid (LGIRIS 0), and
    // a pass saved from its record page needs the required fields. A row an earlier station made
    // with the grid open for entry, which nobody has changed since (no LOG row of it, no required
    // fields), is closed once; a row an administrator changed stays as it is. Nothing is done
    // without a FORMLAR table.
    static void MakePassListForm(db::Connection &connection, int recordLimit);
};
