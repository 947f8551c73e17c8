// TLS peer checks. mbedTLS compares a server's name with the certificate's DNS names, but has no check of an address
// against its IP entries; that one is made here, in the verification callback of the connection, which also keeps
// what the verification found so that a refused handshake can say why. The callback also judges each certificate's
// dates by the board's clock: the installed mbedTLS reads the PC's clock and has no time hook to give it another.

#include "firmware/network/tls_peer.h"

#include "firmware/network/tcp_client.h"
#include "firmware/system/time/clock.h"

#include "common/time/calendar.h"

#include "lwip/altcp_tls.h"

#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509.h>
#include <mbedtls/x509_crt.h>

#include <cstring>

namespace fw {

namespace {

mbedtls_ssl_context* Context(altcp_pcb* connection)
{
    return static_cast<mbedtls_ssl_context*>(altcp_tls_context(connection));
}

bool ListsAddress(const mbedtls_x509_crt& certificate, uint32_t address)
{
    constexpr int kIpEntry = MBEDTLS_ASN1_CONTEXT_SPECIFIC | MBEDTLS_X509_SAN_IP_ADDRESS;
    if (!(certificate.ext_types & MBEDTLS_X509_EXT_SUBJECT_ALT_NAME))
        return false;
    for (const mbedtls_x509_sequence* entry = &certificate.subject_alt_names; entry; entry = entry->next) {
        if (entry->buf.tag == kIpEntry && entry->buf.len == 4 && std::memcmp(entry->buf.p, &address, 4) == 0)
            return true;
    }
    return false;
}

int64_t Epoch(const mbedtls_x509_time& time)
{
    return common::EpochFromCivil({time.year, time.mon, time.day, time.hour, time.min, time.sec});
}

// mbedTLS found a certificate expired or not yet valid by the PC's clock; these are the board's findings instead.
void JudgeDates(const mbedtls_x509_crt& certificate, uint32_t& flags)
{
    const int64_t now = corvalis_mbedtls_time(nullptr);
    flags &= ~(MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_FUTURE);
    if (now > Epoch(certificate.valid_to))
        flags |= MBEDTLS_X509_BADCERT_EXPIRED;
    if (now < Epoch(certificate.valid_from))
        flags |= MBEDTLS_X509_BADCERT_FUTURE;
}

// Called for each certificate of the chain, the server's own last (depth 0).
int Verify(void* argument, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    auto& check = *static_cast<TlsPeerCheck*>(argument);
    JudgeDates(*certificate, *flags);
    if (depth == 0) {
        check.certificate_seen = true;
        if (check.address && corvalis_tls_verify_is_required() && !ListsAddress(*certificate, check.address))
            *flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
    }
    check.findings |= *flags;
    return 0;
}

// A record header that a TLS server could have sent: a known content type and major version 3.
bool LooksLikeTls(const mbedtls_ssl_context& ssl)
{
    const uint8_t type = ssl.in_hdr[0];
    return type >= MBEDTLS_SSL_MSG_CHANGE_CIPHER_SPEC && type <= MBEDTLS_SSL_MSG_APPLICATION_DATA &&
           ssl.in_hdr[1] == MBEDTLS_SSL_MAJOR_VERSION_3;
}

} // namespace

mbedtls_time_t corvalis_mbedtls_time(mbedtls_time_t* out)
{
    const mbedtls_time_t now = CurrentEpoch();
    if (out)
        *out = now;
    return now;
}

void TlsExpectPeer(altcp_pcb* connection, const char* name, const ip_addr_t& address, TlsPeerCheck& check)
{
    check = {};
    mbedtls_ssl_context* ssl = Context(connection);
    if (name && *name)
        mbedtls_ssl_set_hostname(ssl, name);
    else
        check.address = ip4_addr_get_u32(ip_2_ip4(&address));
    mbedtls_ssl_set_verify(ssl, Verify, &check);
}

const char* TlsRefusal(altcp_pcb* connection, const TlsPeerCheck& check)
{
    const mbedtls_ssl_context& ssl = *Context(connection);
    if (ssl.state <= MBEDTLS_SSL_CLIENT_HELLO)
        return nullptr;
    const uint32_t found = check.findings;
    if (check.certificate_seen && found && corvalis_tls_verify_is_required()) {
        if (found & MBEDTLS_X509_BADCERT_NOT_TRUSTED)
            return "untrusted certificate";
        if (found & MBEDTLS_X509_BADCERT_EXPIRED)
            return "expired certificate";
        if (found & MBEDTLS_X509_BADCERT_FUTURE)
            return "certificate not valid yet";
        if (found & MBEDTLS_X509_BADCERT_CN_MISMATCH)
            return "wrong name on certificate";
        return "certificate refused";
    }
    if (!check.certificate_seen && !LooksLikeTls(ssl))
        return "server speaks no TLS";
    return "handshake failed";
}

} // namespace fw
