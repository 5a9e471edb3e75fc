#pragma once
// A word-processor document (.docx) made from a template (.dotx), filled the way the programs
// drive a word processor: an insertion point that starts at the beginning of the document, a
// paragraph style set by name, text typed at the insertion point (CR LF ends a paragraph, TAB
// stays a tab), pictures, a page break, form-field results, a text turned into a table, index
// entries and an index. Everything the template holds (styles and their tab stops, page set-up,
// headers and footers, its own text) is kept.
//
// Failures throw word::Error with the word processor's numbers (error.h).
#include "platform/word/error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace word {

struct Paragraph {
    QString styleId;   // the style's identifier in the package ("Titre1")
    QString styleName; // its name as the programs give it ("Titre 1")
    QString text;      // runs' text, tabs as TAB; field codes left out, field results kept
    bool inTable = false;
};

struct IndexOptions {
    int columns = 2;
    bool runIn = false; // false: sub-entries indented on lines of their own
    bool rightAlignPageNumbers = false;
};

class Document {
public:
    // A new document based on the template, as Documents.Add does (the template is not changed).
    static Document FromTemplate(const QString& templatePath);
    // The file itself, to be changed and saved (a template stays a template).
    static Document Open(const QString& path);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // Styles are found by the name the programs use, the word processor's French names of its
    // built-in styles included ("Titre 1" is the built-in "heading 1").
    bool HasStyle(const QString& name) const;
    // Gives the paragraph at the insertion point that paragraph style; 5941 when the document has
    // no paragraph style of that name.
    void SetStyle(const QString& name);
    QString Style() const;

    // Typing at the insertion point. CR LF, CR or LF ends the paragraph (the new one takes the
    // style's "next" style when it was ended at its end), VT is a line break, FF a page break.
    void TypeText(const QString& text);
    void TypeParagraph() { TypeText(QStringLiteral("\r\n")); }
    // Removes the character before the insertion point, or joins the paragraph to the one before.
    void TypeBackspace();
    // A picture at the insertion point, in line with the text, stored in the document; shrunk to
    // the width of the text when wider. 5152 when the file is not a picture that can be read.
    void InsertPicture(const QString& path);
    // A page break, the insertion point going to a new paragraph on the next page.
    void InsertPageBreak();
    void HomeKey(); // the insertion point to the start of the document
    void EndKey();  // to its end

    int HyperlinkCount() const;

    // The whole text turned into one table: one row per paragraph, cells cut at tabs.
    void ConvertToTable();
    // The rows of the n-th table of the document, cell texts.
    QList<QStringList> TableRows(int n = 0) const;

    // Text form fields by name (without regard to case); 5941 when there is none of that name.
    QStringList FormFieldNames() const;
    void SetFormResult(const QString& name, const QString& text);
    QString FormResult(const QString& name) const;

    // Marks each whole-word occurrence of each first text with an index entry holding the second
    // (the first when the second is empty); a pair given again marks nothing more. Returns the
    // number of entries marked.
    int MarkIndexEntries(const QList<QPair<QString, QString>>& concordance);
    // The same from a concordance document: its first table, first column searched, second
    // column the entry (or paragraphs "text TAB entry" when it has no table).
    int AutoMarkIndexEntries(const QString& concordancePath);
    QStringList IndexEntries() const;
    // An index at the insertion point, in its own section with that many columns. The word
    // processor builds it when it opens the document (its fields are flagged for update).
    void InsertIndex(const IndexOptions& options = {});
    // The index's text as the word processor lays it out, one paragraph per entry ("Brahma, 1,
    // 3"), in place of the field's result: the document shows its index without an update of its
    // fields (and no longer asks for one). 4198 when the document has no index.
    void FillIndex(const QStringList& entries);

    // Saves under that name; a name without extension gets ".docx". The file is replaced only
    // once the new one is complete. 4198 when it cannot be written.
    void SaveAs(const QString& path);
    // The same for a save of a document that grows and is saved again: the file is put at its
    // name whole, but without waiting for the disk to hold it (a long document saved a hundred
    // times would wait a hundred times on a busy disk); the last save is a SaveAs.
    void SaveDraft(const QString& path);
    QString FullName() const; // the path last saved to or opened ("" for a new document)
    // The file of the last save, as a descriptor open on it since it was made gives it (-1 when
    // nothing was saved): a later step tells it from a file another program put at its name.
    int SavedFile() const;

    // All paragraphs in document order, table cells included.
    QList<Paragraph> Paragraphs() const;

private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Whether the file holds an index, a table of contents or a page reference: text that only the
// word processor's layout gives. True when it cannot be read.
bool HasLaidOutFields(const QString& path);

} // namespace word
