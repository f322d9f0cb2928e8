/*
  Registering letters from e-mail, for a 3.4.5 database made before it:
    - MAIL_DOC keeps the key of each registered letter (its Message-ID, or a
      digest of a letter without one) with its document; ADD_MAIL_DOC writes
      it and refuses a letter registered before, naming its number;
    - SP_ADRESAT_EMAIL keeps the e-mail addresses of addressees
      (SET_ADRESAT_EMAIL), so that a letter finds its addressee;
    - the program parameters of the mailbox (Mail_*).

  Run it after 3.4.5_approval_rights.sql: its procedures check the caller
  as every other does, through CHECK_CALLER_ROLE and CHECK_BOOK_RIGHTS,
  which that script makes; a letter is registered by those who register
  incoming documents (a secretary or the administrator), an address is
  kept with an addressee by those who keep the book of addressees. The
  roles write neither table directly (the administrator the letters' keys),
  as the rights of 05_roles_grants.sql, granted again at the end, give.
  3.4.5_approval_rights.sql run again afterwards keeps these rights.

  The script may be run again: the generators, tables and triggers are made
  only when missing, the exception and procedures are created or altered,
  rows of PARAMS are added only when missing, and granting again is
  harmless.
*/
SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_MAIL_DOC_ID')) THEN
    EXECUTE STATEMENT 'CREATE GENERATOR GEN_MAIL_DOC_ID';
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_SP_ADRESAT_EMAIL_ID')) THEN
    EXECUTE STATEMENT 'CREATE GENERATOR GEN_SP_ADRESAT_EMAIL_ID';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MAIL_DOC')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE MAIL_DOC (
           ID          INTEGER NOT NULL,
           ID_REG      INTEGER NOT NULL,
           MESSAGE_ID  VARCHAR(250) NOT NULL,
           CONSTRAINT PK_MAIL_DOC PRIMARY KEY (ID),
           CONSTRAINT UQ_MAIL_DOC_MESSAGE_ID UNIQUE (MESSAGE_ID),
           CONSTRAINT FK_MAIL_DOC_REGISTR FOREIGN KEY (ID_REG) REFERENCES REGISTR (ID) ON DELETE CASCADE)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SP_ADRESAT_EMAIL')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE SP_ADRESAT_EMAIL (
           ID          INTEGER NOT NULL,
           ID_ADRESAT  INTEGER NOT NULL,
           EMAIL       VARCHAR(250) NOT NULL,
           CONSTRAINT PK_SP_ADRESAT_EMAIL PRIMARY KEY (ID),
           CONSTRAINT UQ_SP_ADRESAT_EMAIL UNIQUE (EMAIL),
           CONSTRAINT FK_SP_ADRESAT_EMAIL FOREIGN KEY (ID_ADRESAT) REFERENCES SP_ADRESAT (ID) ON DELETE CASCADE)';
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

CREATE OR ALTER TRIGGER MAIL_DOC_BI FOR MAIL_DOC ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_MAIL_DOC_ID, 1);
END^

CREATE OR ALTER TRIGGER SP_ADRESAT_EMAIL_BI FOR SP_ADRESAT_EMAIL ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_SP_ADRESAT_EMAIL_ID, 1);
END^

SET TERM ; ^

CREATE OR ALTER EXCEPTION E_MAIL_REGISTERED
  'Письмо уже зарегистрировано.';

COMMIT;

SET TERM ^ ;

/* A letter registered from e-mail: its key is kept with the new document.
   A letter registered before is refused with the number it got. Those who
   register incoming documents (ADDVXOD) register letters. */
CREATE OR ALTER PROCEDURE ADD_MAIL_DOC (ID_REG INTEGER, MESSAGE_ID VARCHAR(250))
AS
  DECLARE NDOC INTEGER;
  DECLARE FOUND SMALLINT = 0;
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_CALLER_ROLE ('SECRETAR',
    'Регистрирует письма секретарь (или администратор).');

  FOR SELECT r.NDOC FROM MAIL_DOC m JOIN REGISTR r ON r.ID = m.ID_REG
      WHERE m.MESSAGE_ID = :MESSAGE_ID
      INTO :NDOC
  DO
    FOUND = 1;
  IF (FOUND = 1) THEN
    EXCEPTION E_MAIL_REGISTERED 'Письмо уже зарегистрировано: рег. № ' || COALESCE(NDOC, '') || '.';
  INSERT INTO MAIL_DOC (ID, ID_REG, MESSAGE_ID) VALUES (GEN_ID(GEN_MAIL_DOC_ID, 1), :ID_REG, :MESSAGE_ID);
END^

/* Keeps an e-mail address with an addressee; an address kept with another
   addressee moves to this one (the clerk's latest choice holds). The
   addresses belong to the book of addressees: a secretary or the
   administrator, as for the book. */
CREATE OR ALTER PROCEDURE SET_ADRESAT_EMAIL (ID_ADRESAT INTEGER, EMAIL VARCHAR(250))
AS
BEGIN
  /* Rights */
  EXECUTE PROCEDURE CHECK_BOOK_RIGHTS;

  UPDATE OR INSERT INTO SP_ADRESAT_EMAIL (ID_ADRESAT, EMAIL)
  VALUES (:ID_ADRESAT, LOWER(TRIM(:EMAIL)))
  MATCHING (EMAIL);
END^

/* The roles' rights and those of procedures, triggers and functions (the
   blocks of 05_roles_grants.sql). */
EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE OBJ VARCHAR(63);
  DECLARE IS_VIEW INTEGER;
BEGIN
  /* Tables and views: every role reads all of them. */
  FOR SELECT TRIM(r.RDB$ROLE_NAME) FROM RDB$ROLES r
      WHERE r.RDB$ROLE_NAME IN ('ADMIN', 'RESOL', 'SECRETAR', 'USER')
      INTO :ROLE_NAME
  DO
  BEGIN
    FOR SELECT TRIM(rel.RDB$RELATION_NAME), IIF(rel.RDB$VIEW_BLR IS NULL, 0, 1)
        FROM RDB$RELATIONS rel
        WHERE COALESCE(rel.RDB$SYSTEM_FLAG, 0) = 0
          /* The journal of changes has rights of its own. */
          AND rel.RDB$RELATION_NAME <> 'AUDIT_LOG'
        INTO :OBJ, :IS_VIEW
    DO
    BEGIN
      EXECUTE STATEMENT 'GRANT SELECT ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
      /* Tables written directly: the administrator all but the reference
         books; the others the stamps and the registers' starts. */
      IF (IS_VIEW = 0 AND ((ROLE_NAME = 'ADMIN' AND OBJ NOT IN ('VID_DOC', 'VID_POST', 'SP_DOLGNOST', 'SP_PODRAZDELEN',
                                                                 'SP_RESOL', 'SP_MARK', 'SP_ADRESAT', 'SP_NOMENKLATURE',
                                                                 'SP_DELO', 'SP_ISPOLN', 'ISPOLN_PODR_HISTORY',
                                                                 'STRUCTURA', 'NOMENKLATURE', 'SP_ADRESAT_EMAIL'))
                           OR OBJ IN ('MARK', 'PRN_POLUCH'))) THEN
        EXECUTE STATEMENT 'GRANT INSERT, UPDATE, DELETE ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
    END

    /* Key generators: the client draws keys for new rows itself.
       The registration counters are left to the procedures. */
    FOR SELECT TRIM(g.RDB$GENERATOR_NAME) FROM RDB$GENERATORS g
        WHERE COALESCE(g.RDB$SYSTEM_FLAG, 0) = 0
          AND g.RDB$GENERATOR_NAME NOT STARTING WITH 'GEN_NDOC_'
          AND g.RDB$GENERATOR_NAME <> 'GEN_AUDIT_LOG_ID'
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    /* Procedures; setting a registration counter is the administrator's,
       taking and setting a number and journaling a counter's change only
       other procedures do. */
    FOR SELECT TRIM(p.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES p
        WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS NULL
          AND p.RDB$PROCEDURE_NAME NOT IN ('TAKE_NDOC', 'SET_NDOC', 'AUDIT_COUNTER_CHANGE')
        INTO :OBJ
    DO
      IF (ROLE_NAME = 'ADMIN' OR OBJ NOT IN ('EDIT_CURENT_NDOC_VXOD', 'EDIT_CURENT_NDOC_ISXOD')) THEN
        EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    FOR SELECT TRIM(f.RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS f
        WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$PACKAGE_NAME IS NULL
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    FOR SELECT TRIM(e.RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS e
        WHERE COALESCE(e.RDB$SYSTEM_FLAG, 0) = 0
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
  END

END^

/* Rights of procedures, triggers and functions on what they use. This block
   is also run by the upgrade scripts after they change PSQL code. */
EXECUTE BLOCK
AS
  DECLARE WHO VARCHAR(63);
  DECLARE WHO_TYPE SMALLINT;
  DECLARE WHAT VARCHAR(63);
  DECLARE WHAT_TYPE SMALLINT;
  DECLARE TO_CLAUSE VARCHAR(100);
BEGIN
  FOR SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME), d.RDB$DEPENDENT_TYPE,
                      TRIM(d.RDB$DEPENDED_ON_NAME), d.RDB$DEPENDED_ON_TYPE
      FROM RDB$DEPENDENCIES d
      WHERE d.RDB$DEPENDENT_TYPE IN (2, 5, 15)
        AND d.RDB$DEPENDED_ON_TYPE IN (0, 1, 5, 7, 14, 15)
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'SEC$'
        AND d.RDB$PACKAGE_NAME IS NULL
      INTO :WHO, :WHO_TYPE, :WHAT, :WHAT_TYPE
  DO
  BEGIN
    TO_CLAUSE = CASE WHO_TYPE
                  WHEN 2 THEN 'TRIGGER'
                  WHEN 5 THEN 'PROCEDURE'
                  ELSE 'FUNCTION'
                END || ' "' || WHO || '"';
    IF (WHAT = 'AUDIT_LOG') THEN
      /* The journal of changes is only ever added to. */
      EXECUTE STATEMENT 'GRANT INSERT ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE IN (0, 1)) THEN
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 5) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 15) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 7) THEN
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || WHAT || '" TO ' || TO_CLAUSE;
  END
END^

SET TERM ; ^

COMMIT;

INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Host', 'Почта: сервер IMAP', '', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_Host');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Port', 'Почта: порт (пусто - 993 для SSL/TLS, иначе 143)', '', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_Port');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_TLS', 'Почта: защита: 1 - SSL/TLS, 2 - STARTTLS, 0 - нет (только сервер на этом компьютере)', '1', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_TLS');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Login', 'Почта: имя пользователя', '', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_Login');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Folder', 'Почта: папка писем для регистрации', 'INBOX', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_Folder');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Done_Keyword', 'Почта: метка зарегистрированного письма', 'Registered', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_Done_Keyword');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_Done_Folder', 'Почта: папка для зарегистрированных писем (пусто - оставить на месте с меткой)', '', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_Done_Folder');
INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
  SELECT GEN_ID(GEN_PARAMS_ID, 1), 'Mail_CA_File', 'Почта: файл сертификатов центра сертификации (пусто - системные)', '', 1, 1
  FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Mail_CA_File');

COMMIT;
