/*
 * Installs this module's functions into the opener slots of core/Openers.h and FormLinks, and
 * registers factories that build the framework's windows by class name. showTableList builds a
 * TFStdDev in choice mode over a table name or a SELECT text, runs it modally and deletes it on
 * every path. collectFormWords builds a fresh form through those factories and gathers its
 * translatable texts through CollectComponentTexts. The slots hold these functions only after
 * RegisterFormsOpeners has run.
 */
#include "forms/FormsOpeners.h"

#include "core/Openers.h"
#include "data/DDSet.h"
#include "forms/AlanSec.h"
#include "forms/Config.h"
#include "forms/FormLinks.h"
#include "forms/FormList.h"
#include "forms/KolonD.h"
#include "forms/LCSecim.h"
#include "forms/LangDict.h"
#include "forms/LangDictEditor.h"
#include "forms/Manual.h"
#include "forms/RPFSec.h"
#include "forms/RakamGir.h"
#include "forms/Sabitler.h"
#include "forms/StdAdo.h"
#include "forms/StdDev.h"
#include "forms/YTLCevir.h"
#include "forms/YetkiTDev.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <memory>

namespace {

// Returns the modal result of exec; when anything throws, the form is deleted and the exception
// passes on. The QPointer turns null if the form is destroyed while it runs, and deleting null
// does nothing.
int showTableList(
    db::Connection *connection, const QString &text, const QString &filter, const QString &caption)
{
    int result = 0;
    QPointer<TFStdDev> form;
    try {
        // The plain form takes the published name while it is created, so its FORMLAR row is
        // keyed by the first word of the text.
        form = new TFStdDev;
        form->tDBG->setConnection(connection);
        form->FormCreate();
        form->SecModu = true;
        form->AP = 0;
        form->PC->setCurrentIndex(0);
        TDDSet *list = form->tDBG;
        list->seteFilter(filter);
        // The test ignores case: "select * from X" goes the query path and the form is named 'F'
        // plus the table found in the query; "X" is taken as a table name and also becomes the
        // object name.
        if (text.toUpper().contains(QLatin1String("SELECT "))) {
            list->setCommandText(text);
            list->seteNotClrCT(true);
            form->setObjectName(QLatin1Char('F') + list->TableNameFind());
        } else {
            list->seteTableName(text);
            form->setObjectName(text);
        }
        form->setWindowTitle(caption);
        form->CTSG = caption;
        form->DBG->setDataSource(form->dsDBG);
        // Few columns share the grid's width; the columns are known once the list is open.
        auto fitted = std::make_shared<bool>(false);
        // The form is the connection's context, so the connection ends when the form is deleted.
        QObject::connect(
            form->dsDBG, &db::DataSource::dataChanged, form, [view = form->DBG, fitted] {
                if (*fitted || view->columnCount() == 0)
                    return;
                *fitted = true;
                if (view->columnCount() < 10)
                    view->setAutoColumnWidth(true);
            });
        form->Modal = true;
        result = form->exec();
    } catch (...) {
        delete form.data();
        throw;
    }
    delete form.data();
    return result;
}

// False when no factory is registered under className; the instance is deleted when the function
// returns. A joinedItems string is appended even when empty, while a joinedButtons of exactly "0:"
// (one empty caption) is left out.
bool collectFormWords(const QString &className, QStringList &words)
{
    std::unique_ptr<QWidget> instance(CreateFormOfClass(className));
    if (!instance)
        return false;
    for (const TComponentWords &component : CollectComponentTexts(instance.get())) {
        words << component.captions << component.joinedItems;
        if (component.joinedButtons != QLatin1String("0:"))
            words << component.joinedButtons;
    }
    return true;
}

} // namespace

void RegisterFormsOpeners()
{
    openers::TableList() = showTableList;
    openers::TreeTranslator() = TranslateObjectTree;
    openers::FormWords() = collectFormWords;
    openers::NumberEntry() = AskNumberOnPad;
    // This slot's signature has no parent widget, so the active window is passed in its place.
    openers::CheckList() = [](const QString &title, const QStringList &items, QStringList &ticked) {
        return ChooseFromCheckList(QApplication::activeWindow(), title, items, ticked);
    };
    DictionaryEditorOpener() = ShowLangDictEditor;
    RightsEditorOpener() = ShowRightsEditor;
    links::ConfigOpener() = ShowConfigEditor;
    links::FormListOpener() = ShowFormListEditor;
    // The integer argument is dropped; only the opener and the filter reach ShowConstantsList.
    links::ConstantsOpener() = [](QWidget *opener, int, const QString &filter) {
        return ShowConstantsList(opener, filter);
    };
    links::FieldChoiceOpener() = ChooseFromCheckList;
    // The older standard form's record templates are chosen in the template chooser.
    TFStdAdo::templateChooser()
        = [](QWidget *parent, const QStringList &titles, const QStringList &files, int &index) {
              // files.value(i) yields an empty string when files is shorter than titles, so every
              // title still gets a row.
              TFRPFSec chooser(parent);
              chooser.Modal = true;
              for (int i = 0; i < titles.size(); ++i)
                  chooser.addTemplate(titles.at(i), files.value(i));
              // Only PrepareResult counts as acceptance; any other result leaves index untouched.
              if (chooser.exec() != TFRPFSec::PrepareResult)
                  return false;
              // The list's current row is stored even when it is -1, in which case the chooser
              // reports no choice.
              index = chooser.LB->currentRow();
              return index >= 0;
          };
    // The third argument is replaced by an empty string before it reaches ShowManual.
    links::ManualOpener() = [](QWidget *opener, int mode, const QString &) {
        return ShowManual(opener, mode, QString());
    };
    // Fresh instances of the framework's windows, for collecting their words.
    RegisterFormFactory(QStringLiteral("TFStdDev"), [] { return new TFStdDev; });
    // Each name must match what callers pass to CreateFormOfClass; registering a name again
    // replaces the earlier factory.
    RegisterFormFactory(QStringLiteral("TFLangDict"), [] { return new TFLangDict; });
    RegisterFormFactory(QStringLiteral("TFYetkiTDev"), [] { return new TFYetkiTDev; });
    RegisterFormFactory(QStringLiteral("TFConfig"), [] { return new TFConfig; });
    RegisterFormFactory(QStringLiteral("TFFormList"), [] { return new TFFormList; });
    RegisterFormFactory(QStringLiteral("TFSabitler"), [] { return new TFSabitler; });
    RegisterFormFactory(QStringLiteral("TFAlanSec"), [] { return new TFAlanSec; });
    RegisterFormFactory(QStringLiteral("TFKolonD"), [] { return new TFKolonD; });
    RegisterFormFactory(QStringLiteral("TFLCSecim"), [] { return new TFLCSecim; });
    RegisterFormFactory(QStringLiteral("TFRakamGir"), [] { return new TFRakamGir; });
    RegisterFormFactory(QStringLiteral("TFRPFSec"), [] { return new TFRPFSec; });
    RegisterFormFactory(QStringLiteral("TFYTLCevir"), [] { return new TFYTLCevir; });
    RegisterFormFactory(QStringLiteral("TFManual"), [] { return new TFManual; });
}
