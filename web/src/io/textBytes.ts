// Reading a text file's bytes. Files come from other programs: UTF-8 with or
// without a byte-order mark, UTF-16 with one (spreadsheet programs' "Unicode
// text"), and tables saved by Russian spreadsheet programs in Windows-1251.

const utf8 = new TextDecoder("utf-8", { fatal: true });

/**
 * The text of a file's bytes: a UTF-8 or UTF-16 byte-order mark decides;
 * otherwise UTF-8 when the bytes are valid UTF-8, else Windows-1251, in
 * which every byte is a character, so letters never turn into U+FFFD.
 */
export function decodeText(bytes: Uint8Array): string {
  if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) {
    return new TextDecoder("utf-8").decode(bytes.subarray(3));
  }
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe)
    return new TextDecoder("utf-16le").decode(bytes.subarray(2));
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff)
    return new TextDecoder("utf-16be").decode(bytes.subarray(2));
  try {
    return utf8.decode(bytes);
  } catch {
    return new TextDecoder("windows-1251").decode(bytes);
  }
}
