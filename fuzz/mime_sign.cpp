// Signs arbitrary bytes as a message, writes it out, parses what was written
// and checks the signature there with the public key (no key lookup): under
// both presets and both canonicalizations, over-signed, whatever signs must
// verify as it is sent.
#include "dns/host/hostname.h"
#include "filter/string.h"
#include "mime/authentication/canonicalization.h"
#include "mime/authentication/dkimkey.h"
#include "mime/authentication/dkimsignature.h"
#include "mime/grammar/capabilities.h"
#include "mime/message/object.h"
#include "openssl/functions.h"
#include "openssl/publickey.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace Orvanta;

// a small key: the target signs and checks on every input
const char* const privatePem = "-----BEGIN PRIVATE KEY-----\n"
                               "MIICdgIBADANBgkqhkiG9w0BAQEFAASCAmAwggJcAgEAAoGBAK4kZKMtOcNk5KZ1\n"
                               "vKM/j+zCnPu282tNU4qEjM550927sr6qqzekswVDObzAsMl5V2cbnViGpf1hwUvw\n"
                               "+v2tHU/I1Y8i3BJQx/Y9yhUYKOy2muJ1TdJ3lWGd6XblbqpnTIuDxGlD48oDZN5K\n"
                               "H4f5ND1Et4rwP5bcj6ALcaZ3JjaVAgMBAAECgYAvPH3z6UOe5dJD+PHXUlmG/m84\n"
                               "tDKpK4t6qmPLai53Gf/tSjwxVsKcrdSOh7IspHZ56Hqw1a1W4tpc8BwVDY1CcXeo\n"
                               "sgOA5DSdeT+A+LZE3sJKUbaJ6L3aJAOJsIx3kA5TuYyLJA6ntnSaTlk6N1/UO9mT\n"
                               "Tu5nyRTTnO/lqe8RjQJBANrwtc0FUoNsFjs9aDRLmZ3PtbDpp8dwMxlCg93Qvwxj\n"
                               "ZEHXpcRqmG4YV2aOhgMSQzm880qSOrZn5o4BPrhLFxcCQQDLnnTS2Q4AdZ0T6sBi\n"
                               "rEvlaO7CC8f3u/U/sTFEnZ2GzjLSsMZtUTEp+xvzV4MgXn5rCKjVkDtHoLkaxeSl\n"
                               "BmszAkAYypr7fTfLs+iMiraK/WiGqyd6weqCtdzDZnnCG0oW4AZRQlb998gM52q2\n"
                               "LTtVi7LbDd9KuWY2k2tS9ycf/Ti/AkEAgyy1vg+vAYTDiM0221p8GnKbPc8xJ9ui\n"
                               "h0Gzp6ySiwHTo//WFR61OYJX41CBXR0C/Bk8Czk7t01HcoQCZH3aGQJAM5+l68ob\n"
                               "NSGFpQD7S09P1b9fDQ6Pf4fBqQ7VAeu5lH4L6wJGbwq28fTDHzFcjUkE1ijuDWGm\n"
                               "rC9qzOwxzCHh6g==\n"
                               "-----END PRIVATE KEY-----\n";
const char* const publicRecord = "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQCuJGSjLTnDZOSmdbyjP4/"
                                 "swpz7tvNrTVOKhIzOedPdu7K+"
                                 "qqs3pLMFQzm8wLDJeVdnG51YhqX9YcFL8Pr9rR1PyNWPItwSUMf2PcoVGCjstpridU3Sd5Vhnel"
                                 "25W6qZ0yLg8RpQ+PKA2TeSh+H+TQ9RLeK8D+W3I+gC3GmdyY2lQIDAQAB";

evp_pkey_st* privateKey() {
    static evp_pkey_st* const key = [] {
        bio_st* bio = OpenSSL::BIO_new_mem_buf(const_cast<char*>(privatePem),
                                               static_cast<int>(std::strlen(privatePem)));
        evp_pkey_st* read = OpenSSL::PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        OpenSSL::BIO_free(bio);
        if (read == nullptr) __builtin_trap();
        return read;
    }();
    return key;
}

void check(const char* data, size_t size, const Mime::Capabilities& caps, bool simple) {
    Mime::Object message(data, size);
    Mime::DkimKey key(privateKey(), Dns::Hostname("example.com", false), "fuzz", "rsa-sha256");
    if (!message.sign(caps, key, 0, true, Mime::Canonicalization(simple, simple))) return;
    std::string sent;
    Filter::String sink(&sent);
    message.encode(caps, &sink, true);

    Mime::Object received(sent.data(), sent.size());
    const Mime::Value& field = received.header.get("dkim-signature");
    Mime::DkimSignature signature(field.data(), field.size(), true, false);
    static const OpenSSL::PublicKey publicKey(publicRecord, std::strlen(publicRecord));
    if (!signature.valid(received, publicKey)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    check(text, size, Mime::Capabilities::utf8(), false);
    check(text, size, Mime::Capabilities::standard(), true);
    return 0;
}
