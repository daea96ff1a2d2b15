// The stored form of a note's text: a tree of JSON objects, the same the
// rich-text editor reads and writes. A note's `content` holds its JSON text
// ('' for a new note). Backups carry that text unchanged.

export interface NoteMark {
  readonly type: string;
  readonly attrs?: Readonly<Record<string, unknown>>;
}

export interface NoteNode {
  readonly type: string;
  /** Present exactly on the node types that have attributes, always holding all of them. */
  readonly attrs?: Readonly<Record<string, unknown>>;
  /** Left out when the node has no children. */
  readonly content?: readonly NoteNode[];
  /** Text nodes only; left out when there are none. */
  readonly marks?: readonly NoteMark[];
  /** Text nodes only; never empty. */
  readonly text?: string;
}

export interface NoteDocument extends NoteNode {
  readonly type: "doc";
}

/** The only addresses a note keeps as links; anything else stays plain text. */
const LINK_SCHEMES = new Set(["http", "https", "mailto", "tel"]);

/** True for an http, https, mailto or tel address (scheme case ignored, surrounding blanks ignored). */
export function isAllowedNoteLink(href: unknown): boolean {
  if (typeof href !== "string") return false;
  // Browsers drop control characters and blanks inside a scheme ("java\tscript:"), so the check does too.
  const compact = href.trim().replace(/[\u0000-\u0020\u007f]+/g, "");
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(compact);
  return scheme !== null && LINK_SCHEMES.has(scheme[1].toLowerCase());
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Drops link marks whose address is not allowed; answers the very node when nothing changed.
function withSafeLinks(node: NoteNode): NoteNode {
  let changed = false;
  let marks = node.marks;
  if (Array.isArray(marks) && marks.some((m) => m?.type === "link" && !isAllowedNoteLink(m.attrs?.href))) {
    marks = marks.filter((m) => !(m?.type === "link" && !isAllowedNoteLink(m.attrs?.href)));
    changed = true;
  }
  let content = node.content;
  if (Array.isArray(content)) {
    const next = content.map((c) => (isObject(c) ? withSafeLinks(c as unknown as NoteNode) : c));
    if (next.some((c, i) => c !== content![i])) {
      content = next;
      changed = true;
    }
  }
  if (!changed) return node;
  const copy: { -readonly [K in keyof NoteNode]: NoteNode[K] } = { ...node, content };
  if (content === undefined) delete copy.content;
  if (marks === undefined || marks.length === 0) delete copy.marks;
  else copy.marks = marks;
  return copy;
}

/**
 * The document of stored content, or null: '' , text that is not JSON and
 * JSON that is not an object of type "doc" give null, which opens as an
 * empty document. Links to other than web, mail and phone addresses come back
 * as plain text.
 */
export function parseNoteContent(content: string): NoteDocument | null {
  if (content === "") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(content);
  } catch {
    return null;
  }
  if (!isObject(parsed) || parsed.type !== "doc") return null;
  if (parsed.content !== undefined && !Array.isArray(parsed.content)) return null;
  return withSafeLinks(parsed as unknown as NoteNode) as NoteDocument;
}

/** A document with the given blocks; none gives the editor's empty document. */
export function noteDocument(blocks: readonly NoteNode[] = []): NoteDocument {
  return { type: "doc", content: blocks };
}

// Nodes whose children are lines of their own.
const LINE_PARENTS = new Set(["doc", "bulletList", "orderedList", "taskList", "blockquote", "listItem", "taskItem"]);

/**
 * The plain text of a document: block containers put their children on
 * lines of their own, a hard break is a line break, everything else runs
 * its children's texts together.
 */
export function notePlainText(doc: NoteNode | null | undefined): string {
  if (!doc) return "";
  if (doc.type === "text") return doc.text ?? "";
  if (doc.type === "hardBreak") return "\n";
  const children = Array.isArray(doc.content) ? doc.content : [];
  const texts = children.map((c) => notePlainText(c));
  return texts.join(LINE_PARENTS.has(doc.type) ? "\n" : "");
}

const WORD_CHAR = /[\p{L}\p{N}]/u;

/** Pieces of the text between runs of white space that hold at least one letter or digit. */
export function noteWordCount(text: string): number {
  let count = 0;
  for (const piece of text.split(/\s+/)) if (piece !== "" && WORD_CHAR.test(piece)) count++;
  return count;
}
