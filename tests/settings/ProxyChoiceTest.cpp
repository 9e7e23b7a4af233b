/*
 * Tests proxy selection. ChooseProxy takes a target URL, a proxy setting and an environment, and
 * returns the proxy to use or none. It throws an Exception when the chosen proxy cannot be used.
 * BypassesProxy decides whether a no_proxy list exempts a host and port, and ProxyUrlProblem words
 * the same checks for a settings value. A setting of "system" reads the environment variables,
 * "none" goes direct, and any other setting is the proxy URL itself, with no_proxy still applying.
 */
#include <gmock/gmock.h>

#include "app/settings/ProxyChoice.h"
#include "core/Exception.h"

namespace {
using testing::HasSubstr;

// Renders a choice as one comparable string: host, port, then user and password in brackets so
// empty credentials still show, or "direct" when there is no proxy.
std::string Shown(const std::optional<TProxy>& P) {
    return P ? P->Host + " " + P->Port + " [" + P->User + "] [" + P->Password + "]" : "direct";
}

// Rules checked: http targets read only lower-case http_proxy, and https targets read https_proxy
// before HTTPS_PROXY. An empty variable counts as unset. A lower-case no_proxy that is set hides
// NO_PROXY even when it misses: it names other.example, which lists.example does not match, so p:1
// is used although NO_PROXY is *.
TEST(ProxyChoice, TheEnvironmentIsReadAsCurlReadsIt) {
    const std::string Http = "http://lists.example/n64.txt", Https = "https://club.example/x/";
    struct {
        const char* Case;
        std::string Url, Setting;
        TEnvironment Environment;
        std::string Expected;
    } const Cases[] = {
        {"nothing set", Http, "system", {}, "direct"},
        {"http_proxy for http", Http, "system", {{"http_proxy", "http://p:3128"}}, "p 3128 [] []"},
        {"no scheme is http", Http, "system", {{"http_proxy", "p:3128"}}, "p 3128 [] []"},
        {"no port is curl's 1080", Http, "system", {{"http_proxy", "http://p/"}}, "p 1080 [] []"},
        {"HTTP_PROXY is never read", Http, "system", {{"HTTP_PROXY", "http://p:1/"}}, "direct"},
        {"an empty variable is unset", Http, "system", {{"http_proxy", ""}}, "direct"},
        {"http_proxy is not for https", Https, "system", {{"http_proxy", "p:1"}}, "direct"},
        {"https_proxy for https", Https, "system", {{"https_proxy", "s:8443"}}, "s 8443 [] []"},
        {"HTTPS_PROXY for https", Https, "system", {{"HTTPS_PROXY", "S:2"}}, "S 2 [] []"},
        {"lower case wins",
         Https,
         "system",
         {{"https_proxy", "low:1"}, {"HTTPS_PROXY", "up:2"}},
         "low 1 [] []"},
        {"https_proxy is not for http", Http, "system", {{"https_proxy", "s:1"}}, "direct"},
        {"credentials are percent-decoded",
         Http,
         "system",
         {{"http_proxy", "http://me%40club:p%3Ass%2F@p:8080"}},
         "p 8080 [me@club] [p:ss/]"},
        {"a user without a password", Http, "system", {{"http_proxy", "me@p:1"}}, "p 1 [me] []"},
        {"the scheme's case does not matter",
         "HTTP://Lists.Example/",
         "system",
         {{"http_proxy", "HTTP://p:1"}},
         "p 1 [] []"},
        {"none ignores the environment", Http, "none", {{"http_proxy", "p:1"}}, "direct"},
        {"a given proxy for both schemes", Https, "http://u:pw@given:3128/", {}, "given 3128 [u] [pw]"},
        {"a given proxy ignores the variables",
         Http,
         "http://given:3128/",
         {{"http_proxy", "p:1"}},
         "given 3128 [] []"},
        {"no_proxy applies to a given proxy too",
         Http,
         "http://given:3128/",
         {{"no_proxy", "example"}},
         "direct"},
        {"no_proxy before NO_PROXY",
         Http,
         "system",
         {{"http_proxy", "p:1"}, {"no_proxy", "other.example"}, {"NO_PROXY", "*"}},
         "p 1 [] []"},
        {"NO_PROXY alone", Http, "system", {{"http_proxy", "p:1"}, {"NO_PROXY", "*"}}, "direct"},
    };
    // Streaming C.Case labels each failure with the rule it checks.
    for (const auto& C : Cases)
        EXPECT_EQ(Shown(ChooseProxy(C.Url, C.Setting, C.Environment)), C.Expected) << C.Case;
}

TEST(ProxyChoice, NoProxyMatchesAndMisses) {
    struct {
        std::string NoProxy, Host, Port;
        bool Bypass;
    } const Cases[] = {
        {"*", "anything.example", "80", true},
        {"a.example, *", "b.example", "80", true},
        {"example.com", "example.com", "80", true},
        {"example.com", "www.example.com", "80", true},
        {"example.com", "notexample.com", "80", false},
        {"example.com", "example.com.evil", "80", false},
        {".example.com", "example.com", "80", true},
        {".example.com", "deep.www.example.com", "80", true},
        {"EXAMPLE.com.", "www.Example.COM", "80", true},
        {"example.com", "example.com.", "80", true},
        {"a.example,b.example", "b.example", "80", true},
        {"a.example b.example\tc.example", "c.example", "80", true},
        {" , ,", "a.example", "80", false},
        {"", "a.example", "80", false},
        {"127.0.0.1", "127.0.0.1", "8080", true},
        {"127.0.0.1", "127.0.0.10", "80", false},
        {"10.0.0.1", "110.0.0.1", "80", false},
        {"0.0.1", "10.0.0.1", "80", false},  // no name match against an address
        {"10.0.0.0/8", "10.200.3.4", "80", true},
        {"10.0.0.0/8", "11.0.0.1", "80", false},
        {"192.168.1.0/24", "192.168.2.1", "80", false},
        {"0.0.0.0/0", "8.8.8.8", "80", true},
        {"10.0.0.0/33", "10.0.0.1", "80", false},
        {"localhost", "127.0.0.1", "80", false},  // names are not looked up
        {"example.com:8080", "example.com", "8080", true},
        {"example.com:8080", "example.com", "80", false},
        {"127.0.0.1:8080", "127.0.0.1", "8080", true},
        {"127.0.0.1:8080", "127.0.0.1", "8081", false},
        {"example.com:http", "example.com", "80", false},
        {"example.com:99999999999999999999", "example.com", "80", false},
        {"::1", "[::1]", "80", true},
        {"[::1]:8080", "[::1]", "8080", true},
        {"[::1]:8080", "[::1]", "80", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(BypassesProxy(C.NoProxy, C.Host, C.Port), C.Bypass)
            << '"' << C.NoProxy << "\" for " << C.Host << ":" << C.Port;
}

TEST(ProxyChoice, TheTargetsPortCountsForNoProxyEntriesWithOne) {
    const TEnvironment Env = {{"http_proxy", "p:1"}, {"https_proxy", "p:1"},
                              {"no_proxy", "site:443,site:8080"}};
    EXPECT_EQ(Shown(ChooseProxy("https://site/", "system", Env)), "direct");
    EXPECT_EQ(Shown(ChooseProxy("http://site:8080/", "system", Env)), "direct");
    EXPECT_EQ(Shown(ChooseProxy("http://site/", "system", Env)), "p 1 [] []");
}

// Each case must throw, and its message must contain the expected words, which name the variable
// or the settings the bad proxy came from.
TEST(ProxyChoice, AProxyThatCannotBeUsedIsAnErrorNamingWhereItCameFrom) {
    struct {
        std::string Setting;
        TEnvironment Environment;
        const char* Message;
    } const Cases[] = {
        {"system",
         {{"http_proxy", "socks5://p:1080"}},
         "Cannot use the proxy in http_proxy: the proxy URL's scheme is \"socks5\": only http "
         "proxies are spoken to"},
        {"system",
         {{"http_proxy", "https://p:443"}},
         "Cannot use the proxy in http_proxy: the proxy URL's scheme is \"https\""},
        {"system", {{"http_proxy", "http://p:1/path"}}, "no path"},
        {"system", {{"http_proxy", "http://p:0"}}, "\"p:0\" is no host name"},
        {"system", {{"http_proxy", "http://p:65536"}}, "\"p:65536\" is no host name"},
        {"system", {{"http_proxy", "http://:3128"}}, "\":3128\" is no host name"},
        {"system", {{"http_proxy", "http://u%zz@p:1"}}, "the proxy's user name has a bad % escape"},
        {"system", {{"http_proxy", "http://u:%4@p:1"}}, "the proxy's password has a bad % escape"},
        {"system", {{"http_proxy", "p:1 x"}}, "a space or a control character"},
        {"http://p:1?x", {}, "Cannot use the proxy in the settings: "},
    };
    for (const auto& C : Cases) {
        try {
            ChooseProxy("http://lists.example/", C.Setting, C.Environment);
            // Reached only when ChooseProxy returned without throwing, which fails the case.
            ADD_FAILURE() << C.Message;
        } catch (const Exception& E) {
            EXPECT_THAT(E.Message(), HasSubstr(C.Message));
        }
    }
    // The same words check the settings' proxy before it is saved.
    EXPECT_EQ(ProxyUrlProblem("http://u:p@proxy:3128/"), "");
    EXPECT_EQ(ProxyUrlProblem(""), "the proxy URL is empty");
    EXPECT_THAT(ProxyUrlProblem("ftp://p/"), HasSubstr("only http proxies"));
}

}  // namespace
