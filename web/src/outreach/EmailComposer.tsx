// The e-mail composer: template and offer pickers on the left, the editable message in a
// mail window on the right. The core writes subject and body for every choice (each
// change overwrites manual edits and a model draft), the model draft and the chart PDF,
// and the send links; this view holds the choices and the text being edited.
import { useEffect, useRef, useState } from 'react';
import { call } from '../data/api';
import { openExternalLink, savePreparedFile } from '../data/native';
import { type ModelFailureTexts, modelSettingsArgs, requireAccessKey, runModelRequest } from '../ai/modelAction';
import { useI18n } from '../i18n/I18nContext';
import { fixedText } from '../shared/fixedTexts';
import { Modal } from '../ui/Modal';
import { TrashIcon } from '../ui/clientIcons';
import type { ComposerRequest } from './outreachTypes';
import './outreach.css';

const EMAIL_DRAFT_FAILURE: ModelFailureTexts = {
  logLabel: 'AI draft error:',
  prefix: 'aiDraftErrorPrefix',
  fallback: 'emptyAiResponse',
};

interface Composed {
  subject: string;
  body: string;
  templates: { name: string; desc: string }[];
  offers: { title: string }[];
}

interface EmailComposerProps {
  request: ComposerRequest;
  astrologerName: string;
  onClose: () => void;
}

export function EmailComposer({ request, astrologerName, onClose }: EmailComposerProps) {
  const { t, language } = useI18n();
  const code = language.code;
  const { client, transit, profection } = request;
  const [templateIndex, setTemplateIndex] = useState(request.templateIndex);
  const [offerIndex, setOfferIndex] = useState(0);
  const [customOffer, setCustomOffer] = useState('');
  const [lists, setLists] = useState<Pick<Composed, 'templates' | 'offers'>>({ templates: [], offers: [] });
  const [subject, setSubject] = useState('');
  const [body, setBody] = useState('');
  const [problem, setProblem] = useState('');
  const [drafting, setDrafting] = useState(false);
  const [exporting, setExporting] = useState(false);
  const latest = useRef(0);
  const customOfferIndex = lists.offers.length || 14;

  // Every choice rewrites subject and body; only the latest answer is applied.
  useEffect(() => {
    const asked = ++latest.current;
    call<Composed>('composeEmail', {
      language: code,
      clientName: client.name,
      templateIndex,
      offerIndex,
      customOffer,
      astrologerName,
      transit: transit ?? undefined,
      profection: profection ?? undefined,
    }).then(
      (composed) => {
        if (asked !== latest.current) return;
        setLists({ templates: composed.templates, offers: composed.offers });
        setSubject(composed.subject);
        setBody(composed.body);
        setProblem('');
      },
      (error) => {
        if (asked === latest.current)
          setProblem(t('composerFailed', { reason: error instanceof Error ? error.message : '' }));
      },
    );
  }, [code, client.name, templateIndex, offerIndex, customOffer, astrologerName, transit, profection, t]);

  const draftWithModel = async () => {
    if (!(await requireAccessKey(t('apiKeyMissing')))) return;
    setDrafting(true);
    try {
      const answer = await runModelRequest(
        () =>
          call<{ subject: string; body: string }>('askModel', {
            ...modelSettingsArgs(),
            kind: 'emailDraft',
            clientId: client.id,
            language: code,
            subject,
            astrologerName,
            offerIndex,
            customOffer,
            transit: transit ?? undefined,
            profection: profection ?? undefined,
          }),
        EMAIL_DRAFT_FAILURE,
        code,
      );
      if (answer) {
        setSubject(answer.subject);
        setBody(answer.body);
      }
    } finally {
      setDrafting(false);
    }
  };

  const prepareChartPdf = async () => {
    setExporting(true);
    try {
      const file = await call<{ fileId: string; fileName: string }>('exportChartReport', {
        kind: 'natal',
        clientId: client.id,
        language: code,
      });
      await savePreparedFile(file); // a cancelled save dialog still adds the P.S. line
      const { body: withLine } = await call<{ body: string }>('emailAttachLine', { body, language: code });
      setBody(withLine);
    } catch (error) {
      console.error('Prepare email PDF failed:', error);
      window.alert(error instanceof Error ? error.message : String(error));
    } finally {
      setExporting(false);
    }
  };

  const send = async (which: 'webmail' | 'mailto') => {
    try {
      const links = await call<{ webmail: string; mailto: string }>('emailLinks', {
        email: client.email,
        subject,
        body,
      });
      await openExternalLink(links[which]);
    } catch (error) {
      setProblem(t('composerFailed', { reason: error instanceof Error ? error.message : '' }));
    }
  };

  const discard = () => {
    if (window.confirm(fixedText('composerDiscardConfirm', code))) onClose();
  };

  const selected = lists.templates[templateIndex] ?? lists.templates[0];
  return (
    <Modal
      id="composer"
      title={t('reengageEmail')}
      width={896}
      closeOnBackdrop={false}
      closeLabel="×"
      bare={{ titleId: 'composer-heading' }}
      onClose={onClose}>
      <div className="composer">
        <div className="composer-choices">
          <h2 id="composer-heading" className="composer-heading serif">
            {t('reengageEmail')}
          </h2>
          <p className="composer-intro">{t('reengageGenericDesc')}</p>
          <label className="composer-label" htmlFor="composer-template">
            {fixedText('composerTemplateLabel', code)}
          </label>
          <select
            id="composer-template"
            value={templateIndex}
            onChange={(event) => setTemplateIndex(Number(event.target.value))}>
            {lists.templates.map((template, index) => (
              <option key={index} value={index}>
                {template.name}
              </option>
            ))}
          </select>
          {selected && (
            <p className="composer-template-desc">
              <em>“{selected.desc}”</em>
            </p>
          )}
          <span className="composer-label">{fixedText('composerOfferLabel', code)}</span>
          <div className="composer-offers" role="group" aria-label={fixedText('composerOfferLabel', code)}>
            {lists.offers.map((offer, index) => (
              <button
                key={index}
                type="button"
                className={`composer-offer${index === offerIndex ? ' is-selected' : ''}`}
                aria-pressed={index === offerIndex}
                onClick={() => setOfferIndex(index)}>
                {index === offerIndex && '✓ '}
                {offer.title}
              </button>
            ))}
            <button
              type="button"
              className={`composer-offer${offerIndex === customOfferIndex ? ' is-selected' : ''}`}
              aria-pressed={offerIndex === customOfferIndex}
              onClick={() => setOfferIndex(customOfferIndex)}>
              {offerIndex === customOfferIndex && '✓ '}
              {fixedText('composerCustomOffer', code)}
            </button>
          </div>
          {offerIndex === customOfferIndex && (
            <>
              <label className="composer-label" htmlFor="composer-custom">
                {fixedText('composerCustomOfferLabel', code)}
              </label>
              <textarea
                id="composer-custom"
                rows={3}
                value={customOffer}
                placeholder={fixedText('composerCustomOfferPlaceholder', code)}
                onChange={(event) => setCustomOffer(event.target.value)}
              />
            </>
          )}
          <div className="composer-tools">
            <button
              type="button"
              className="button-secondary"
              disabled={drafting}
              onClick={() => void draftWithModel()}>
              {drafting ? t('aiDrafting') : t('aiDraftBtn')}
            </button>
            <button
              type="button"
              className="button-secondary"
              disabled={exporting}
              onClick={() => void prepareChartPdf()}>
              {exporting ? t('pdfExporting') : t('emailAttachPdfBtn')}
            </button>
          </div>
          <p className="composer-note">{fixedText('composerNote', code)}</p>
        </div>
        <div className="composer-mail">
          <div className="composer-mail-bar">
            <span>{fixedText('composerWindowTitle', code)}</span>
            <span className="composer-mail-marks" aria-hidden="true">
              — ▢
            </span>
            <button type="button" className="composer-mail-close" aria-label={t('dismiss')} onClick={onClose}>
              ×
            </button>
          </div>
          <div className="composer-mail-line">
            <span>{fixedText('composerTo', code)}</span>
            <span className="composer-recipient">
              {client.name} &lt;{client.email}&gt;
            </span>
          </div>
          <div className="composer-mail-line">
            <label htmlFor="composer-subject">{fixedText('composerSubject', code)}</label>
            <input
              id="composer-subject"
              value={subject}
              placeholder={t('composerSubjectPlaceholder')}
              onChange={(event) => setSubject(event.target.value)}
            />
          </div>
          <textarea
            className="composer-body"
            aria-label={t('composerBodyPlaceholder')}
            value={body}
            placeholder={t('composerBodyPlaceholder')}
            onChange={(event) => setBody(event.target.value)}
          />
          {problem && (
            <p className="composer-problem" role="alert">
              {problem}
            </p>
          )}
          <div className="composer-mail-footer">
            <button type="button" className="button-primary" onClick={() => void send('webmail')}>
              {fixedText('composerSendGmail', code)}
            </button>
            <button type="button" className="button-secondary" onClick={() => void send('mailto')}>
              {fixedText('composerSystemMail', code)}
            </button>
            <button
              type="button"
              className="icon-button composer-discard"
              title={fixedText('composerDiscardTooltip', code)}
              aria-label={fixedText('composerDiscardTooltip', code)}
              onClick={discard}>
              <TrashIcon />
            </button>
          </div>
        </div>
      </div>
    </Modal>
  );
}
