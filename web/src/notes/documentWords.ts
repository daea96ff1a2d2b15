import type { Node as DocNode } from "@tiptap/pm/model";
import { noteWordCount } from "./noteDocument";

// Words per top-level block. Blocks are immutable and an edit keeps every
// block it does not touch, so a keystroke recounts one paragraph, not the note.
const blockWords = new WeakMap<DocNode, number>();

/** Words of the document, blocks (and hard breaks) apart. */
export function documentWords(doc: DocNode): number {
  let total = 0;
  doc.forEach((block) => {
    let words = blockWords.get(block);
    if (words === undefined) {
      words = noteWordCount(block.textBetween(0, block.content.size, "\n", "\n"));
      blockWords.set(block, words);
    }
    total += words;
  });
  return total;
}
