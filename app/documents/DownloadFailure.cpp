#include "app/documents/DownloadFailure.h"

#include <QString>
#include <cstdlib>

#include "app/documents/FetchedPage.h"
#include "core/Streams.h"
#include "core/Text.h"
#include "net/HttpUrl.h"
#include "platform/Windows.h"

namespace {

struct TCause {
    std::string Text;
    bool Advice = false;  // the server's address, the network or offline reading may help
};

bool Says(const std::string& Reason, const char* Words) {
    return QString::fromStdString(Reason).contains(QLatin1String(Words), Qt::CaseInsensitive);
}

// Why, in a few words, for the first line: the client's reason stays whole on the next one.
TCause CauseOf(const TFetchedThing& What, const std::string& Reason, int ErrorStatus) {
    if (ErrorStatus == 404) return {"the " + What.Kind + " is not on the server", false};
    if (ErrorStatus != 0) return {"the server answered " + std::to_string(ErrorStatus), false};
    if (Says(Reason, "Connection refused")) return {"connection refused", true};
    if (Says(Reason, "resolve hostname") || Says(Reason, "host not found"))
        return {"no such host", true};
    if (Says(Reason, "timed out")) return {"no answer in time", true};
    return {"the download failed", false};
}

// The server as the reader is told it: its host in a box; with its port on a terminal, where the
// servers are often local ones told apart by their port alone.
std::string ServerOf(const std::string& Url, TFailureReader Reader) {
    const TUrlParts Parts = ParseURL(Url);
    if (Reader == TFailureReader::Box) return Parts.Host;
    const std::string Port =
        !Parts.Port.empty() ? Parts.Port : (LowerCase(Parts.Proto) == "https" ? "443" : "80");
    return Parts.Host + ":" + Port;
}

const char* AdviceFor(TFailureReader Reader) {
    if (Reader == TFailureReader::Box)
        return "Check the server's address in Settings (Ctrl+Comma), try again, or work offline "
               "(kelvara --offline).";
    return "Check the server's address (--list-server, --club-site or the settings file), try "
           "again, or work offline (--offline).";
}

}  // namespace

std::string DownloadFailureText(const TFetchedThing& What, const std::string& Url,
                                const std::string& Reason, int ErrorStatus,
                                TFailureReader Reader) {
    const TCause Cause = CauseOf(What, Reason, ErrorStatus);
    std::string Text = "Could not get " + What.Name + " from " + ServerOf(Url, Reader) + ": " +
                       Cause.Text + "\n" + Reason;
    if (Cause.Advice) Text += std::string("\n") + AdviceFor(Reader);
    return Text;
}

int ServerErrorStatus(THttpCli& Client) {
    const TStringList& Header = Client.RcvdHeader();
    const int Start = Client.ResponseHeaderStart();
    if (!Client.ServerAnswered() || Start < 0 || Start >= Header.Count()) return 0;
    // A proxy's answer for a server it cannot reach is no answer of the server's.
    if (!ProxyOwnAnswer(Client).empty()) return 0;
    // "HTTP/1.x NNN reason": the client accepted no other shape.
    const std::string& StatusLine = Header.Get(Start);
    const int Status = StatusLine.size() >= 12 ? std::atoi(StatusLine.substr(9, 3).c_str()) : 0;
    return Status >= 400 ? Status : 0;
}

void ShowDownloadFailure(const EDownloadFailed& E) {
    MessageBoxA(nullptr, ErrorBoxText(E.Message()).c_str(), ProgramName, MB_OK | MB_ICONERROR);
}
