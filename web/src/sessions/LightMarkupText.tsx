// Renders the document tree the core parses from a stored model text. Every piece of
// text becomes a React text node, so nothing in the text is ever read as HTML.
import type { CSSProperties } from 'react';

export interface MarkupSpan {
  text: string;
  style: 'plain' | 'bold' | 'italic';
}

export type MarkupBlock =
  | { type: 'heading'; level: 1 | 2 | 3; spans: MarkupSpan[] }
  | { type: 'bullet'; spans: MarkupSpan[] }
  | { type: 'numbered'; number: string; spans: MarkupSpan[] }
  | { type: 'paragraph'; spans: MarkupSpan[] }
  | { type: 'rule' }
  | { type: 'gap' };

function Spans({ spans }: { spans: MarkupSpan[] }) {
  return (
    <>
      {spans.map((span, i) =>
        span.style === 'bold' ? (
          <strong key={i}>{span.text}</strong>
        ) : span.style === 'italic' ? (
          <em key={i}>{span.text}</em>
        ) : (
          <span key={i}>{span.text}</span>
        ),
      )}
    </>
  );
}

export function LightMarkupText({ blocks, color }: { blocks: MarkupBlock[]; color?: string }) {
  const style: CSSProperties = color ? { color } : {};
  return (
    <div className="light-markup" style={style}>
      {blocks.map((block, i) => {
        switch (block.type) {
          case 'heading':
            return (
              <div key={i} className={`markup-heading markup-h${block.level}`}>
                <Spans spans={block.spans} />
              </div>
            );
          case 'bullet':
            return (
              <div key={i} className="markup-item">
                <span className="markup-marker">•</span>
                <span>
                  <Spans spans={block.spans} />
                </span>
              </div>
            );
          case 'numbered':
            return (
              <div key={i} className="markup-item">
                <span className="markup-marker">{block.number}.</span>
                <span>
                  <Spans spans={block.spans} />
                </span>
              </div>
            );
          case 'rule':
            return <hr key={i} className="markup-rule" />;
          case 'gap':
            return <div key={i} className="markup-gap" />;
          default:
            return (
              <p key={i} className="markup-paragraph">
                <Spans spans={block.spans} />
              </p>
            );
        }
      })}
    </div>
  );
}
