;;; session.el --- Emacs with eglot as a user of event-declaration-validate --lsp  -*- lexical-binding: t -*-

;; Through the set-up of doc/declaration-files.md ($EDH_LSP_SNIPPET): opens
;; the example application and the mistakes file, edits them, reads the
;; diagnostics, the hover at each and every quick fix applied, and writes it
;; all to $EDH_LSP_REPORT for check_report.py.  Every wait is bounded; any
;; failure ends Emacs with status 1.

(require 'cl-lib)
(require 'json)

(defvar edh-work (getenv "EDH_LSP_WORK"))
(defvar edh-wait-seconds 15)
(defvar edh-published nil "Every publication as the server sent it, the latest first.")

(defun edh-wait (what test)
  "The first non-nil value of TEST, tried as messages come; an error after the bound."
  (let ((deadline (+ (float-time) edh-wait-seconds))
        value)
    (while (and (not (setq value (funcall test))) (< (float-time) deadline))
      (accept-process-output nil 0.02))
    (or value (error "No %s within %s s" what edh-wait-seconds))))

(defun edh-same-file (uri file)
  (and (string-prefix-p "file:" uri)
       (string= (file-truename (eglot--uri-to-path uri)) (file-truename file))))

(defun edh-text ()
  (buffer-substring-no-properties (point-min) (point-max)))

(defun edh-current ()
  "The publication for the current buffer's current version."
  (let ((file buffer-file-name))
    ;; A command loop would send the changes once idle.
    (eglot--signal-textDocument/didChange)
    (edh-wait (format "diagnostics of %s version %s" file eglot--versioned-identifier)
              (lambda ()
                (cl-find-if (lambda (p) (and (edh-same-file (plist-get p :uri) file)
                                             (equal (plist-get p :version)
                                                    eglot--versioned-identifier)))
                            edh-published)))))

(defun edh-open (file)
  (find-file file)
  ;; What the command loop runs after a command: eglot-ensure connects there.
  (run-hooks 'post-command-hook)
  ;; Managed once the server has answered initialize: then eglot tracks the
  ;; buffer's changes.
  (edh-wait (format "a server managing %s" file)
            (lambda () (and eglot--managed-mode (eglot-current-server)))))

(defun edh-request (method params)
  (jsonrpc-request (eglot-current-server) method params :timeout edh-wait-seconds))

(defun edh-apply (edit)
  "Applies the changes of the workspace edit EDIT to the current buffer, as eglot does."
  (cl-loop for (_uri edits) on (plist-get edit :changes) by #'cddr
           do (eglot--apply-text-edits edits)))

(defun edh-state ()
  "A report state: the diagnostics, the hover at each, every quick fix applied and undone."
  (let* ((p (edh-current))
         (uri (plist-get p :uri))
         (text (edh-text))
         hovers actions)
    (cl-loop
     for d across (plist-get p :diagnostics)
     do (let ((hover (edh-request :textDocument/hover
                                  (list :textDocument (list :uri uri)
                                        :position (plist-get (plist-get d :range) :start)))))
          (when hover
            (push (list :code (plist-get d :code)
                        :markdown (plist-get (plist-get hover :contents) :value))
                  hovers)))
     (cl-loop
      for action across (edh-request :textDocument/codeAction
                                     (list :textDocument (list :uri uri)
                                           :range (plist-get d :range)
                                           :context (list :diagnostics (vector d))))
      when (equal (plist-get (aref (plist-get action :diagnostics) 0) :code) (plist-get d :code))
      do (progn
           (edh-apply (plist-get action :edit))
           (push (list :code (plist-get d :code) :message (plist-get d :message)
                       :title (plist-get action :title) :text (edh-text))
                 actions)
           (erase-buffer)
           (insert text)
           (edh-current))))
    (list :file buffer-file-name :text text :on_disk :json-false
          :diagnostics (plist-get p :diagnostics)
          :hovers (vconcat (nreverse hovers)) :actions (vconcat (nreverse actions)))))

(defun edh-replace (from to)
  "Replaces the first FROM of the buffer with TO, as typing would."
  (goto-char (point-min))
  (unless (search-forward from nil t) (error "No %s in the buffer" from))
  (replace-match to t t))

(defun edh-severity ()
  (let ((levels (plist-get (plist-get eglot-workspace-configuration :event-declaration-validate)
                           :severity)))
    (vconcat (cl-loop for (code level) on levels by #'cddr
                      collect (format "%s=%s" (substring (symbol-name code) 1) level)))))

(defun edh-main ()
  (cl-defmethod eglot-handle-notification :before
    (_server (_method (eql textDocument/publishDiagnostics)) &rest params)
    (push params edh-published))
  (load (getenv "EDH_LSP_SNIPPET") nil t)
  (let ((events (expand-file-name "app/events" edh-work))
        states entries server)
    ;; The example application: each file, then one edited.
    (dolist (name '("lamp.xml" "motion.xml" "power.xml"))
      (setq server (edh-open (expand-file-name name events)))
      (push (edh-state) states))
    (edh-open (expand-file-name "lamp.xml" events))
    (edh-replace "<Boolean NiceName=\"On or off\">0" "<Boolean NiceName=\"On or off\">false")
    (edh-replace "<Tag>data</Tag>" "<Tag>data</Tag><Tag>data</Tag>")
    (push (edh-state) states)
    ;; The backup beside it, not open: its directory checks.
    (let* ((backup (expand-file-name "lamp.xml~" events))
           (p (edh-wait "diagnostics of the backup"
                        (lambda () (cl-find-if (lambda (p) (edh-same-file (plist-get p :uri) backup))
                                               edh-published)))))
      (push (list :file backup :diagnostics (plist-get p :diagnostics)) entries))
    ;; The mistakes file, then edited: a value and a suppression.
    (edh-open (expand-file-name "mistakes/events/lamp.xml" edh-work))
    (push (edh-state) states)
    (edh-replace ">050<" ">0x32<")
    (edh-replace "  <Item>" "  <!-- event-declaration-validate: ignore duplicate-key -->\n  <Item>")
    (push (edh-state) states)
    ;; Not every XML file: pom.xml gets no server.
    (find-file (expand-file-name "app/pom.xml" edh-work))
    (run-hooks 'post-command-hook)
    (accept-process-output nil 0.3)
    (when (eglot-current-server) (error "The server was attached to pom.xml"))
    (with-temp-file (getenv "EDH_LSP_REPORT")
      (insert (json-encode
               (list :client (format "Emacs %s, eglot from %s" emacs-version
                                     (file-name-directory (locate-library "eglot")))
                     ;; What the server chose of what this eglot offers.
                     :encoding (or (plist-get (eglot--capabilities server) :positionEncoding)
                                   "utf-16")
                     :severity (edh-severity)
                     :states (vconcat (nreverse states))
                     :entries (vconcat (nreverse entries))))))
    ;; From a buffer the server manages: eglot 1.17 sends its changes first.
    (with-current-buffer (find-buffer-visiting (expand-file-name "mistakes/events/lamp.xml" edh-work))
      (eglot-shutdown server))))

(condition-case err
    (progn
      (edh-main)
      (kill-emacs 0))
  (error
   (message "emacs: %s" (error-message-string err))
   (kill-emacs 1)))
