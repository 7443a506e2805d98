#pragma once

#include <QImage>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class QVBoxLayout;
class QWebEngineView;

namespace widgets {

class RemoteRequestFilter;

/// A web browser control on Qt WebEngine: navigation, the document-complete event, the
/// body's style, printing and drawing the view into a picture.
///
/// The browser engine (and its helper processes) is created when the program asks for it
/// (createEngine), when the control is on screen with a document to show, or when printing or
/// a script needs it. Until then the control is an empty panel that remembers the address it
/// was sent to, and "about:blank" completes without an engine. Once created, the engine loads
/// every navigation at once, shown or not.
///
/// A local document loads nothing from other machines unless allowRemoteResources lets it.
class WebView : public QWidget {
    Q_OBJECT

public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    /// Opens a file path, or an address with a scheme ("about:blank", "file:...", "http:...").
    /// Returns at once; documentComplete follows once the document has loaded.
    void Navigate(const QString &target);
    /// The address of the current or loading document; empty before the first navigation.
    QUrl url() const { return m_url; }
    /// True when there is a document other than "about:blank".
    bool hasDocument() const;
    /// True while a document is being loaded by the engine.
    bool isLoading() const { return m_loading; }

    /// Sets one property of the document body's style (CSS name), e.g. "overflow", "hidden".
    /// Without an engine there is no body and nothing happens.
    void setBodyStyle(const QString &property, const QString &value);
    /// Runs a script in the current document (creating the engine if needed); `done` gets its
    /// result. The script runs once the current navigation has completed.
    void runScript(const QString &script, std::function<void(const QVariant &)> done = {});

    /// Shows the print dialog (through the dialogs seam); when it is accepted, prints the
    /// current document. A PDF output file gets the engine's vector PDF; other printers get
    /// the engine's printing at the printer's resolution. A view set to print its picture
    /// prints what it shows instead, whole on the page. Returns at once; printFinished
    /// follows (false also when the dialog was cancelled).
    void print();
    /// Prints the picture of the view (as drawToPicture) instead of the document laid out
    /// anew for the paper: for a page that draws itself to the window's size, such as a map.
    void setPrintsPicture(bool picture) { m_printsPicture = picture; }

    /// Lets this view's local documents load the remote addresses that `accepts` allows, and
    /// no other (a frame never opens a remote document). Kept for an engine created later.
    void allowRemoteResources(std::function<bool(const QUrl &)> accepts);

    /// The current view drawn into a picture of the control's size (device-independent
    /// pixels); a null image while there is no engine. Draw a view that is on screen: a
    /// hidden view has no painted frame to give.
    QImage drawToPicture() const;

    /// A script run in every document of this view before the document's own scripts; a
    /// script of the same name is replaced. Kept for an engine created later.
    void setStartupScript(const QString &name, const QString &source);

    /// Creates the browser engine now (it loads the remembered address); nothing when the
    /// engine's helper program is missing.
    void createEngine();
    /// Starts the part of the browser engine that every control shares, which takes the most
    /// of the first control's createEngine, without creating any control's engine; nothing
    /// when the engine's helper program is missing.
    static void startSharedEngine();
    /// Where the engine's helper program is looked for, as the engine looks for it; empty
    /// when none of those places holds it. Without it the engine cannot start (it would end
    /// the program), so no control creates one then.
    static QString engineHelperPath();
    /// The places engineHelperPath looks at, in order.
    static QStringList engineHelperCandidates();
    bool engineCreated() const { return m_view != nullptr; }
    /// The engine's view; null until created.
    QWebEngineView *engineView() const { return m_view; }

signals:
    /// A navigation has completed (`ok` false when the document could not be loaded).
    void documentComplete(const QUrl &url, bool ok);
    void printFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onLoadFinished(bool ok);
    void whenLoaded(std::function<void()> action);
    void createEngineIfShown();
    void printOn();
    void printPicture();
    void applyRemoteAccess();
    void finishPrinting(bool ok);

    QVBoxLayout *m_layout = nullptr;
    QWebEngineView *m_view = nullptr; // child of this control
    QUrl m_url;
    bool m_loading = false;
    bool m_creationQueued = false;
    std::vector<std::function<void()>> m_afterLoad;
    std::vector<std::pair<QString, QString>> m_startupScripts; // name, source
    std::unique_ptr<QPrinter> m_printer; // kept until the engine has printed on it
    bool m_printsPicture = false;
    std::function<bool(const QUrl &)> m_remoteAccepts;
    RemoteRequestFilter *m_remoteFilter = nullptr; // child of the engine's page
};

/// A navigation target as an address: a text with a scheme is taken as an address, any other
/// text as a file path.
QUrl webAddress(const QString &target);

} // namespace widgets
