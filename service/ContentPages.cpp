/*
 * Serves the client's branding settings, stored images and downloads, and the help pages. Only
 * branding asks for a session, as its values are looked up per account. The file routes turn the
 * last path segment into a key for the settings store, adding a prefix for images and modules, and
 * serveFile answers with the bytes or a 404.
 */
#include "ContentPages.h"

#include "Answer.h"
#include "BrandingImage.h"
#include "HelpPages.h"
#include "Page.h"

namespace {

void branding(ServiceContext& context, const httplib::Request& request,
              httplib::Response& response) {
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    SettingsStore& s = context.stores.settings;
    const int64_t id = account->id;
    XmlElement answer = okAnswer();
    // No name leaves out the element, which gives the client's own name; a blank one is sent
    // empty, which keeps the name the client has.
    std::string appName = s.branding(id, setting::appName);
    if (!appName.empty())
        answer.add(XmlElement("appName", appName));
    else if (s.branding(id, setting::appNameBlank) == "1")
        answer.add(XmlElement("appName", ""));
    std::string image = s.branding(id, setting::imgURL);
    // A path on this service needs the host in front: "/app/img/brand.gif" gets the base URL,
    // while a full address is sent as it stands and an empty one stays empty.
    if (!image.empty() && image[0] == '/')
        image = context.baseUrl() + image;
    answer.add(XmlElement("imgURL", image));
    // The last argument is the value sent when the account has no setting of its own.
    answer.add(XmlElement("imgPlace", s.branding(id, setting::imgPlace, "tile")));
    answer.add(XmlElement("imgPaint", s.branding(id, setting::imgPaint, "combine")));
    answer.add(XmlElement("sysSigLen", s.branding(id, setting::sysSigLen, "0")));
    sendAnswer(response, answer);
}

void notFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
}

// The name is a key in the settings store, prefix included, and the content type is fixed by the
// route, not by the file.
void serveFile(ServiceContext& context, const std::string& name, const char* type,
               httplib::Response& response) {
    auto bytes = context.stores.settings.file(name);
    if (!bytes) {
        // Only this name has a built-in replacement; another name without stored bytes ends in a
        // 404.
        if (name == "img/brand.gif")
            bytes = brandingGif();
        else {
            notFound(response);
            return;
        }
    }
    response.set_content(*bytes, type);
}

} // namespace

void registerContentPages(httplib::Server& server, ServiceContext& context) {
    server.Post("/app/branding.asp",
                page(context, "branding.asp", [&context](const auto& request, auto& response) {
                    branding(context, request, response);
                }));
    // The group takes no slash, so a name is a single path segment.
    server.Get("/app/img/([^/]+)", [&context](const auto& request, auto& response) {
        // The wrapper is built anew for each request because the name it is given comes from the
        // path.
        page(context, request.matches[1], [&context](const auto& r, auto& out) {
            serveFile(context, "img/" + std::string(r.matches[1]), "image/gif", out);
        })(request, response);
    });
    // httplib decodes the path before matching, so the space in the pattern meets a "%20" in the
    // request.
    server.Get("/app/down/ver 1.1/modules/([^/]+)",
               [&context](const auto& request, auto& response) {
                   page(context, request.matches[1], [&context](const auto& r, auto& out) {
                       serveFile(context, "modules/" + std::string(r.matches[1]),
                                 "application/octet-stream", out);
                   })(request, response);
               });
    // This cannot catch the module downloads, whose paths have one more slash, so the order of the
    // two routes does not matter.
    server.Get("/app/down/ver 1.1/([^/]+)", [&context](const auto& request, auto& response) {
        page(context, request.matches[1], [&context](const auto& r, auto& out) {
            serveFile(context, std::string(r.matches[1]), "application/octet-stream", out);
        })(request, response);
    });
    // The page name is fixed here, so one wrapper made at registration serves every request.
    server.Get("/help/redir.asp",
               page(context, "redir.asp", [](const auto& request, auto& response) {
                   // A missing id reaches helpPage as an empty string.
                   response.set_content(helpPage(request.get_param_value("id")), "text/html");
               }));
}
