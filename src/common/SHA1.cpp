/*
 * Computes SHA-1 digests of data fed in pieces. A context goes through sha1_init, then sha1_update
 * for each piece, then sha1_final, which writes the 20 bytes. Update and final leave buffering and
 * padding to the block hash helpers, handing them a callback that runs sha1_transform over whole
 * 64-byte blocks, where the rounds are applied to the state words.
 */
#include "src/common/SHA1.h"

#include <cstring>

#include "src/common/BlockHash.h"
#include "src/common/HexText.h"

namespace kiv {

namespace {

// Bytes are combined one at a time, so the result depends on neither the host's byte order nor the
// alignment of p.
inline uint32_t load_be32(const uint8_t *p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

inline void store_be32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

// n has to lie in 1 to 31, as a shift by 32 is undefined.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Takes the bit of c where b is 1 and of d where b is 0, without needing a complement.
#define SHA1_CH(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_MAJ(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))

// The message schedule is kept as a 16-word ring on the stack, expanded as the rounds need it.
#define SHA1_W(t) (w[(t)&15] = rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))

// Expands to two statements and uses word once, which matters because SHA1_W stores into the ring
// as it computes.
#define SHA1_ROUND(a, b, c, d, e, f, k, word)            \
  (e) += rotl((a), 5) + f((b), (c), (d)) + (k) + (word); \
  (b) = rotl((b), 30)

// The variables swap roles each round instead of moving their values. After five rounds the names
// are back in place, so groups can follow one another.
#define SHA1_ROUND_5(t, f, k, wf)               \
  SHA1_ROUND(a, b, c, d, e, f, k, wf((t)));     \
  SHA1_ROUND(e, a, b, c, d, f, k, wf((t) + 1)); \
  SHA1_ROUND(d, e, a, b, c, f, k, wf((t) + 2)); \
  SHA1_ROUND(c, d, e, a, b, f, k, wf((t) + 3)); \
  SHA1_ROUND(b, c, d, e, a, f, k, wf((t) + 4))

#define SHA1_W0(t) (w[(t)])

void sha1_transform(uint32_t state[5], const uint8_t *data, size_t num_blocks) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (; num_blocks > 0; num_blocks--, data += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; i++) w[i] = load_be32(data + 4 * i);
    const uint32_t sa = a, sb = b, sc = c, sd = d, se = e;

    SHA1_ROUND_5(0, SHA1_CH, 0x5a827999, SHA1_W0);
    SHA1_ROUND_5(5, SHA1_CH, 0x5a827999, SHA1_W0);
    SHA1_ROUND_5(10, SHA1_CH, 0x5a827999, SHA1_W0);
    // Round 15 uses the last loaded word and round 16 the first derived one, so this group cannot
    // use a single word macro and is written out.
    SHA1_ROUND(a, b, c, d, e, SHA1_CH, 0x5a827999, w[15]);
    SHA1_ROUND(e, a, b, c, d, SHA1_CH, 0x5a827999, SHA1_W(16));
    SHA1_ROUND(d, e, a, b, c, SHA1_CH, 0x5a827999, SHA1_W(17));
    SHA1_ROUND(c, d, e, a, b, SHA1_CH, 0x5a827999, SHA1_W(18));
    SHA1_ROUND(b, c, d, e, a, SHA1_CH, 0x5a827999, SHA1_W(19));

    SHA1_ROUND_5(20, SHA1_PARITY, 0x6ed9eba1, SHA1_W);
    SHA1_ROUND_5(25, SHA1_PARITY, 0x6ed9eba1, SHA1_W);
    SHA1_ROUND_5(30, SHA1_PARITY, 0x6ed9eba1, SHA1_W);
    SHA1_ROUND_5(35, SHA1_PARITY, 0x6ed9eba1, SHA1_W);

    SHA1_ROUND_5(40, SHA1_MAJ, 0x8f1bbcdc, SHA1_W);
    SHA1_ROUND_5(45, SHA1_MAJ, 0x8f1bbcdc, SHA1_W);
    SHA1_ROUND_5(50, SHA1_MAJ, 0x8f1bbcdc, SHA1_W);
    SHA1_ROUND_5(55, SHA1_MAJ, 0x8f1bbcdc, SHA1_W);

    SHA1_ROUND_5(60, SHA1_PARITY, 0xca62c1d6, SHA1_W);
    SHA1_ROUND_5(65, SHA1_PARITY, 0xca62c1d6, SHA1_W);
    SHA1_ROUND_5(70, SHA1_PARITY, 0xca62c1d6, SHA1_W);
    SHA1_ROUND_5(75, SHA1_PARITY, 0xca62c1d6, SHA1_W);

    // The state from before the block is added back, and the locals carry the sum into the next
    // block.
    a += sa;
    b += sb;
    c += sc;
    d += sd;
    e += se;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
  state[4] = e;
}

}  // namespace

void sha1_init(SHA1Context *context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->state[4] = 0xc3d2e1f0;
  context->bits[0] = 0;
  context->bits[1] = 0;
  memset(context->buffer, 0, sizeof(context->buffer));
}

// size is 32-bit, so longer data has to be fed in several calls.
void sha1_update(SHA1Context *context, const uint8_t *data, uint32_t size) {
  block_hash_update(context->bits, context->buffer, data, size,
                    [context](const uint8_t *blocks, size_t n) { sha1_transform(context->state, blocks, n); });
}

void sha1_final(uint8_t digest[20], SHA1Context *context) {
  uint8_t length[8];
  // SHA-1 padding ends with the message length in bits as a 64-bit big-endian number, so bits[1],
  // the high word, goes first.
  store_be32(length, context->bits[1]);
  store_be32(length + 4, context->bits[0]);
  block_hash_pad(context->bits, context->buffer, length,
                 [context](const uint8_t *blocks, size_t n) { sha1_transform(context->state, blocks, n); });

  for (int i = 0; i < 5; i++) store_be32(digest + 4 * i, context->state[i]);
  // This clears the state words too, so the context needs sha1_init before it is used again.
  memset(context, 0, sizeof(*context));
}

std::string sha1_digest_str(const uint8_t *digest) { return hex_digest_str(digest, 20); }

}  // namespace kiv
