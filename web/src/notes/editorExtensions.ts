// The rich-text editor's set-up for notes: exactly the nodes and marks of the
// note document, with its defaults, and the editing aids the notes screen
// offers. Shared by the screen, the tests and the benchmark.
import { getSchema, type AnyExtension, type Editor, type JSONContent } from "@tiptap/core";
import Highlight from "@tiptap/extension-highlight";
import { TaskItem, TaskList } from "@tiptap/extension-list";
import { Placeholder } from "@tiptap/extensions";
import StarterKit from "@tiptap/starter-kit";
import { isAllowedNoteLink, type NoteDocument, type NoteNode } from "./noteDocument";

export interface NoteExtensionOptions {
  /** Text shown in the first paragraph of an empty document; none in tests and benchmarks. */
  readonly placeholder?: string;
}

export function noteExtensions({ placeholder }: NoteExtensionOptions = {}): AnyExtension[] {
  const extensions: AnyExtension[] = [
    StarterKit.configure({
      heading: { levels: [1, 2, 3, 4, 5, 6] },
      // A click on a link only places the cursor; typed and pasted addresses become links,
      // but only web, mail and phone ones: anything else stays plain text.
      link: {
        openOnClick: false,
        autolink: true,
        linkOnPaste: true,
        protocols: ["mailto", { scheme: "tel", optionalSlashes: true }],
        isAllowedUri: (url) => isAllowedNoteLink(url),
        shouldAutoLink: (url) => isAllowedNoteLink(url),
      },
      // The last block is always a paragraph to type into.
      trailingNode: { node: "paragraph", notAfter: ["paragraph"] },
    }),
    Highlight.configure({ multicolor: false }),
    TaskList,
    TaskItem.configure({ nested: true }),
  ];
  if (placeholder !== undefined) extensions.push(Placeholder.configure({ placeholder, showOnlyWhenEditable: false }));
  return extensions;
}

/** The stored document or blocks as the editor takes them; null opens the empty document. */
export function editorContent(value: NoteNode | readonly NoteNode[] | null): JSONContent | JSONContent[] | null {
  // The two shapes are the same JSON; only the editor's type is not read-only.
  return value as JSONContent | JSONContent[] | null;
}

/** The editor's current document in its stored form. */
export function editorDocument(editor: Editor): NoteDocument {
  return editor.getJSON() as NoteDocument;
}

/**
 * The document when the editor's schema can hold it exactly, else null (the
 * empty document): stored text from a backup may name unknown nodes or nest
 * them wrongly, and the editor would keep such a tree half-broken.
 */
export function openableDocument(doc: NoteDocument | null, extensions: AnyExtension[]): NoteDocument | null {
  if (doc === null) return null;
  try {
    getSchema(extensions).nodeFromJSON(doc).check();
    return doc;
  } catch {
    return null;
  }
}
